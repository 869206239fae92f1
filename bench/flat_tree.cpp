/*
 * Joins the corpora into one buffer and cuts files from it with a single read position, so each
 * file goes on where the last one ended. The small files come first, then large ones until the
 * target is reached; the recorded names later become the brimforge list.
 */
#include "bench/flat_tree.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>

#include "bench/bench_corpus.h"

namespace lumbra::bench {

namespace fs = std::filesystem;

FlatTree makeFlatTree(const fs::path& root, uint64_t targetBytes, size_t fileCount) {
    std::vector<uint8_t> data;
    for (auto& corpus : standardCorpora(targetBytes / 4)) {
        data.insert(data.end(), corpus.bytes.begin(), corpus.bytes.end());
    }
    std::mt19937 random(20080330);
    fs::create_directories(root);
    FlatTree tree{root, {}, 0};
    size_t at = 0;
    const auto add = [&](size_t size) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06zu.bin", tree.files.size());
        std::ofstream file(root / name, std::ios::binary);
        for (size_t left = size; left > 0;) {
            if (at >= data.size()) at = random() % 4096;
            const size_t part = std::min(left, data.size() - at);
            file.write(reinterpret_cast<const char*>(data.data() + at), static_cast<std::streamsize>(part));
            at += part;
            left -= part;
        }
        tree.files.push_back(name);
        tree.totalBytes += size;
    };
    // Sizes are spread evenly, so they average half the limit; the factor 2 makes up for that. For
    // 110 MiB and 2900 files the limit is 26515 bytes, about 13 KB a file and 38 MB in all.
    const size_t smallLimit = std::max<size_t>(1024, 2 * targetBytes / 3 / std::max<size_t>(fileCount, 1));
    for (size_t i = 0; i < fileCount; ++i) add(64 + random() % smallLimit);
    while (tree.totalBytes < targetBytes) add((1 + random() % 8) << 20);
    return tree;
}

void writeFlatList(const FlatTree& tree, const fs::path& listPath, int encodeType, int level) {
    std::ofstream list(listPath);
    for (const auto& file : tree.files) {
        list << '"' << file << "\",,," << encodeType << ',' << level << ",0\n";
    }
}

}  // namespace lumbra::bench
