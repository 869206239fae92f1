/*
 * Builds byte buffers of a requested size from files installed on the machine or from made-up log
 * lines. The three file-based corpora share concatenated() and differ in their folders and in the
 * accept test, which sees both path and content; generatedLog() needs no files. A missing folder
 * is not reported: the buffer just comes out shorter, or empty.
 */
#include "bench/bench_corpus.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace lumbra::bench {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Accept = std::function<bool(const fs::path&, const Bytes&)>;

// A file that cannot be opened gives an empty result, which concatenated() skips.
Bytes readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Regular files under the folders, in path order, that accept() takes, concatenated up to size.
Bytes concatenated(const std::vector<fs::path>& folders, size_t size, const Accept& accept) {
    std::vector<fs::path> files;
    for (const fs::path& folder : folders) {
        std::error_code error;
        const auto options = fs::directory_options::skip_permission_denied;
        // With the error_code overloads a missing folder ends the loop instead of throwing. An
        // error from the file checks in the body does not end it, since increment() sets error
        // anew before the condition is tested.
        for (fs::recursive_directory_iterator it(folder, options, error), end;
             !error && it != end; it.increment(error)) {
            // is_regular_file() follows links, so without the second check a linked file could be
            // taken again under another name.
            if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path());
        }
    }
    // Directory iteration has no fixed order; sorting gives the same bytes on each run over the
    // same files.
    std::sort(files.begin(), files.end());
    Bytes out;
    for (const fs::path& file : files) {
        if (out.size() >= size) break;
        const Bytes content = readWhole(file);
        if (content.empty() || !accept(file, content)) continue;
        // The last file is cut to fit: with size 100 and 70 bytes held, a 50-byte file gives 30.
        // The break above keeps the subtraction from wrapping.
        const size_t taken = std::min(content.size(), size - out.size());
        out.insert(out.end(), content.begin(),
                   content.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    return out;
}

// A zero byte marks a file as binary. The length test comes before the indexing, so files of one
// or two bytes are refused, not read past their end.
bool isPlainText(const fs::path&, const Bytes& content) {
    return std::none_of(content.begin(), content.end(), [](uint8_t b) { return b == 0; }) &&
           content.size() > 2 && !(content[0] == 0x1F && content[1] == 0x8B);  // not gzip
}

// Goes by the name alone. Standard C++ headers such as <vector> have no extension, hence the empty
// case.
bool isHeader(const fs::path& path, const Bytes&) {
    const auto extension = path.extension();
    return extension == ".h" || extension == ".hpp" || extension == ".tcc" || extension.empty();
}

bool isElf(const fs::path&, const Bytes& content) {
    return content.size() > 4 && content[0] == 0x7F && content[1] == 'E' && content[2] == 'L' &&
           content[3] == 'F';
}

// Log lines with timestamps, levels, components and numbers: repetitive in structure, random
// in the values, like much of what gets archived.
Bytes generatedLog(size_t size) {
    // INFO stands twice to be drawn about two times in five.
    static const std::array<const char*, 5> kLevels = {"INFO", "INFO", "DEBUG", "WARN", "ERROR"};
    static const std::array<const char*, 6> kComponents = {"archive", "codec", "registry",
                                                           "packer", "settings", "window"};
    static const std::array<const char*, 6> kEvents = {
        "entry encoded", "plug-in loaded", "request routed", "file read", "progress reported",
        "archive written"};
    // The standard fixes mt19937's output for a given seed, but not that of its distributions, so
    // the draws below use % instead.
    std::mt19937 random(2008);
    Bytes out;
    uint64_t milliseconds = 1206576000000;  // a fixed start keeps the corpus the same everywhere
    char line[256];
    while (out.size() < size) {
        // One draw per statement, so that every compiler makes the same corpus.
        milliseconds += random() % 5000;
        const char* level = kLevels[random() % kLevels.size()];
        const char* component = kComponents[random() % kComponents.size()];
        const char* event = kEvents[random() % kEvents.size()];
        const auto id = unsigned(random() % 100000);
        const auto bytes = unsigned(random() % 1000000);
        const auto took = unsigned(random() % 500);
        // The start is midnight, day 13965 since 1970; 13965 % 3 is 0, so the log opens on the
        // 27th. After the 29th the date wraps back to the 27th.
        const int length = std::snprintf(
            line, sizeof line,
            "2008-03-%02u %02u:%02u:%02u.%03u %-5s [%s] %s id=%u size=%u took=%ums\n",
            unsigned(27 + milliseconds / 86400000 % 3), unsigned(milliseconds / 3600000 % 24),
            unsigned(milliseconds / 60000 % 60), unsigned(milliseconds / 1000 % 60),
            unsigned(milliseconds % 1000), level, component, event, id, bytes, took);
        out.insert(out.end(), line, line + length);
    }
    // The loop overshoots by up to a line; this cuts it to exactly size, often in mid-line.
    out.resize(size);
    return out;
}

}  // namespace

std::vector<uint8_t> textCorpus(size_t size) {
    return concatenated({"/usr/share/common-licenses", "/usr/share/doc"}, size, isPlainText);
}

std::vector<uint8_t> sourceCorpus(size_t size) {
    return concatenated({"/usr/include"}, size, isHeader);
}

std::vector<uint8_t> binaryCorpus(size_t size) {
    return concatenated({"/usr/bin"}, size, isElf);
}

std::vector<uint8_t> generatedCorpus(size_t size) { return generatedLog(size); }

// The size applies to each corpus, so up to four times as much is held at once.
std::vector<Corpus> standardCorpora(size_t size) {
    return {
        {"text", "plain-text files of /usr/share/common-licenses and /usr/share/doc",
         textCorpus(size)},
        {"source", "headers of /usr/include", sourceCorpus(size)},
        {"binary", "ELF programs of /usr/bin", binaryCorpus(size)},
        {"generated", "generated log lines", generatedCorpus(size)},
    };
}

}  // namespace lumbra::bench
