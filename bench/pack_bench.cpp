// brimforge packing a tree with Store and with Quenza, on every core and on one thread, next
// to tar (with and without the sync that brimforge's own write includes) and zip packing the
// same tree: wall time, peak memory and output size, one table, then the two ratios that the
// build is held to.
//
//   build/bin/pack_bench [MiB] [files]        a generated tree (default: 300 MiB, 3000 files)
//   build/bin/pack_bench --tree DIR           the regular files under DIR
//
// Every row is the best of three runs. The generated tree mixes small text files, mid-sized
// random binaries, large text files and large runs of repeating patterns. For brimforge the
// table also shows the memory bound a build is held to: the sum of the stored sizes plus, for
// each thread, the largest source file and an encode buffer of about its size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/bench_arguments.h"
#include "bench/build_settings.h"
#include "bench/program_on_path.h"
#include "bench/same_contents.h"
#include "bench/timed_run.h"
#include "platform/child_process.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using lumbra::bench::onPath;
using lumbra::bench::sameContents;

constexpr double kMiB = 1024.0 * 1024.0;

struct Tree {
    fs::path root;
    std::vector<fs::path> files;  // relative to root
    uint64_t totalBytes = 0;
    uint64_t largestFile = 0;
};

std::string words(std::mt19937& random, size_t size) {
    static const char* const vocabulary[] = {"lumbra ", "archive ", "entry ", "quenza ", "store ",
                                             "the ", "of ", "and ", "song ", "pack ", "name ",
                                             "level ", "\n", "0x1F ", "歌詞 ", "さくら "};
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) text += vocabulary[random() % std::size(vocabulary)];
    text.resize(size);
    return text;
}

std::string noise(std::mt19937& random, size_t size) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    return bytes;
}

std::string pattern(std::mt19937& random, size_t size) {
    std::string unit = noise(random, 64 + random() % 512);
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) bytes += (random() % 4 == 0) ? std::string(unit.size(), '\0') : unit;
    bytes.resize(size);
    return bytes;
}

Tree generateTree(const fs::path& root, uint64_t targetBytes, size_t fileCount) {
    std::mt19937 random(20080330);
    Tree tree{root, {}, 0, 0};
    const auto add = [&](const std::string& contents, const char* ext) {
        char name[64];
        const size_t index = tree.files.size();
        std::snprintf(name, sizeof name, "d%02zu/f%06zu.%s", index % 32, index, ext);
        const fs::path relative(name);
        fs::create_directories(root / relative.parent_path());
        std::ofstream(root / relative, std::ios::binary)
            .write(contents.data(), static_cast<std::streamsize>(contents.size()));
        tree.files.push_back(relative);
        tree.totalBytes += contents.size();
        tree.largestFile = std::max<uint64_t>(tree.largestFile, contents.size());
    };
    // The many small files take about a third of the bytes, a few large ones the rest.
    const size_t smallLimit = std::max<size_t>(1024, 2 * targetBytes / 3 / std::max<size_t>(fileCount, 1));
    for (size_t i = 0; i < fileCount; ++i) {
        const size_t size = 256 + random() % smallLimit;
        if (random() % 4 == 0) {
            add(noise(random, size), "bin");
        } else {
            add(words(random, size), "txt");
        }
    }
    while (tree.totalBytes < targetBytes) {
        const size_t size = (1 + random() % 8) << 20;
        switch (random() % 4) {
            case 0: add(noise(random, size), "dat"); break;
            case 1: add(pattern(random, size), "raw"); break;
            default: add(words(random, size), "log"); break;
        }
    }
    return tree;
}

// The regular files under root whose paths a list file carries as they are (printable ASCII
// without quotes); links are not followed.
Tree scanTree(const fs::path& root) {
    Tree tree{root, {}, 0, 0};
    for (const auto& item : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied)) {
        if (!item.is_regular_file() || item.is_symlink()) continue;
        const fs::path relative = fs::relative(item.path(), root);
        const std::string text = relative.string();
        if (!std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7F && c != '"'; })) continue;
        const uint64_t size = item.file_size();
        tree.files.push_back(relative);
        tree.totalBytes += size;
        tree.largestFile = std::max(tree.largestFile, size);
    }
    return tree;
}

// Entry names are numbered: a real tree holds many files of the same name, which a list
// would refuse as duplicates.
void writeList(const Tree& tree, const fs::path& listPath, int encodeType, int level) {
    std::ofstream list(listPath);
    for (size_t i = 0; i < tree.files.size(); ++i) {
        list << '"' << tree.files[i].string() << "\",f" << i << ",bin," << encodeType << ','
             << level << ",0\n";
    }
}

struct Row {
    std::string tool;
    std::string note;  // why the row has no numbers
    double seconds = 0;
    uint64_t peakBytes = 0;
    uint64_t outputBytes = 0;
    uint64_t boundBytes = 0;  // brimforge only: stored sizes + threads x 2 x largest source
    fs::path output;
};

Row measureOnce(const std::string& tool, const lumbra::platform::ChildProcessRequest& request, const fs::path& output) {
    Row row;
    row.tool = tool;
    row.output = output;
    fs::remove(output);
    const auto run = lumbra::bench::runTimed(request, output.string() + ".figures");
    if (!run || run->exitCode != 0) {
        row.note = run ? "failed: " + run->standardError.substr(0, 60) : "not installed";
        return row;
    }
    row.seconds = run->seconds;
    row.peakBytes = run->peakBytes;
    row.outputBytes = fs::file_size(output);
    return row;
}

constexpr int kRuns = 3;

// The fastest of kRuns runs; the first failure ends the attempts.
Row measure(const std::string& tool, const lumbra::platform::ChildProcessRequest& request, const fs::path& output) {
    Row best = measureOnce(tool, request, output);
    for (int run = 1; run < kRuns && best.note.empty(); ++run) {
        Row next = measureOnce(tool, request, output);
        if (!next.note.empty() || next.seconds < best.seconds) best = std::move(next);
    }
    return best;
}

// The settings of a build on `threads` threads (0: one per core).
fs::path writeSettings(const fs::path& work, int threads) {
    return lumbra::bench::writeBuildSettings(work, threads, fs::path(LUMBRA_BENCH_BIN_DIR) / "LumbraManagerPlugin");
}

Row brimforge(const std::string& label, const Tree& tree, const fs::path& work, int type, int level, int threads) {
    const fs::path bin = LUMBRA_BENCH_BIN_DIR;
    std::string stem = label;
    std::ranges::replace(stem, ' ', '-');
    std::erase(stem, ',');
    const fs::path list = work / (stem + ".txt");
    const fs::path output = work / (stem + ".pak");
    writeList(tree, list, type, level);
    Row row = measure(label, {bin / "brimforge", {"-list", list.string(), "-ini", writeSettings(work, threads).string(),
                                                  "-out", output.string()}, tree.root, {}},
                      output);
    if (row.note.empty()) {
        constexpr uint64_t kHeaderAndCrc = 18, kRecord = 48;
        const uint64_t used = threads > 0 ? static_cast<uint64_t>(threads) : lumbra::platform::usableProcessors();
        row.boundBytes = row.outputBytes - kHeaderAndCrc - kRecord * tree.files.size() + used * 2 * tree.largestFile;
    }
    return row;
}

const Row* find(const std::vector<Row>& rows, const std::string& tool) {
    const auto found = std::ranges::find_if(rows, [&](const Row& row) { return row.tool == tool && row.note.empty(); });
    return found == rows.end() ? nullptr : &*found;
}

void print(const std::vector<Row>& rows, const Tree& tree) {
    std::printf("\n%zu files, %.1f MiB (largest %.1f MiB)\n\n", tree.files.size(),
                static_cast<double>(tree.totalBytes) / kMiB, static_cast<double>(tree.largestFile) / kMiB);
    std::printf("| %-22s | %8s | %9s | %13s | %11s | %7s | %24s |\n", "packer", "time s", "MiB/s",
                "peak mem MiB", "output MiB", "ratio", "bound MiB");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(10, '-').c_str(),
                std::string(11, '-').c_str(), std::string(15, '-').c_str(), std::string(13, '-').c_str(),
                std::string(9, '-').c_str(), std::string(26, '-').c_str());
    for (const Row& row : rows) {
        if (!row.note.empty()) {
            std::printf("| %-22s | %s\n", row.tool.c_str(), row.note.c_str());
            continue;
        }
        const double total = static_cast<double>(tree.totalBytes);
        std::printf("| %-22s | %8.2f | %9.1f | %13.1f | %11.1f | %6.1f%% | %24s |\n", row.tool.c_str(),
                    row.seconds, total / kMiB / row.seconds, static_cast<double>(row.peakBytes) / kMiB,
                    static_cast<double>(row.outputBytes) / kMiB, 100.0 * static_cast<double>(row.outputBytes) / total,
                    row.boundBytes == 0 ? "-" : std::to_string(static_cast<uint64_t>(static_cast<double>(row.boundBytes) / kMiB)).c_str());
    }
}

}  // namespace

constexpr lumbra::bench::CountArgument kArguments[] = {{"MiB", 300, 1 << 20},
                                                       {"files", 3000, 10'000'000}};
constexpr const char* kUsage =
    "Usage: pack_bench [MiB] [files]\n"
    "       pack_bench --tree DIR\n"
    "  MiB    size of the generated tree, 1 to 1048576 (default 300)\n"
    "  files  the least number of files in it, 1 to 10000000 (default 3000)\n"
    "  DIR    a folder whose regular files are packed instead\n";

int main(int argc, char** argv) {
    const bool givenTree = argc == 3 && std::string_view(argv[1]) == "--tree";
    const auto arguments = givenTree ? std::vector<uint64_t>{}
                                     : lumbra::bench::countArgumentsOrExit(argc, argv, kArguments, kUsage);
    const fs::path work = fs::temp_directory_path() / "lumbra-pack-bench";
    fs::remove_all(work);
    fs::create_directories(work);
    Tree tree;
    if (givenTree) {
        std::error_code error;
        if (!fs::is_directory(argv[2], error)) {
            std::fprintf(stderr, "pack_bench: %s is not a folder\n%s", argv[2], kUsage);
            return 2;
        }
        tree = scanTree(fs::absolute(argv[2]));
        if (tree.files.empty()) {
            std::fprintf(stderr, "pack_bench: no regular files under %s\n", argv[2]);
            return 1;
        }
    } else {
        const uint64_t mebibytes = arguments[0];
        const size_t fileCount = arguments[1];
        std::printf("generating %llu MiB in at least %zu files under %s ...\n",
                    static_cast<unsigned long long>(mebibytes), fileCount, work.c_str());
        std::fflush(stdout);
        tree = generateTree(work / "tree", mebibytes << 20, fileCount);
    }

    const bool haveQuenza = fs::exists(fs::path(LUMBRA_BENCH_BIN_DIR) / "LumbraManagerPlugin/QuenzaEncode.dll");
    std::vector<Row> rows;
    // What the program takes before it reads anything: the constant on top of the bound.
    std::ofstream(work / "empty.dat") << "";
    std::ofstream(work / "idle.txt") << "empty.dat,,,0,0,0\n";
    const Row idle = measure("idle", {fs::path(LUMBRA_BENCH_BIN_DIR) / "brimforge",
                                      {"-list", "idle.txt", "-ini", writeSettings(work, 1).string(), "-out", "idle.pak"}, work, {}},
                             work / "idle.pak");
    rows.push_back(brimforge("brimforge Store", tree, work, 0, 0, 0));
    rows.push_back(brimforge("brimforge Store, 1 thread", tree, work, 0, 0, 1));
    for (const auto& [level, threads] : {std::pair{0, 0}, {5, 0}, {5, 1}}) {
        const std::string label = "brimforge Quenza " + std::to_string(level) + (threads == 1 ? ", 1 thread" : "");
        if (haveQuenza) {
            rows.push_back(brimforge(label, tree, work, 1, level, threads));
        } else {
            Row missing;
            missing.tool = label;
            missing.note = "QuenzaEncode.dll is not built";
            rows.push_back(missing);
        }
    }
    const fs::path tar = onPath("tar"), sh = onPath("sh");
    rows.push_back(measure("tar", {tar, {"-cf", (work / "tree.tar").string(), "."}, tree.root, {}},
                           work / "tree.tar"));
    // brimforge syncs the archive it wrote before it renames it into place; `sync FILE` does
    // the same for tar's, without flushing what other programs on the machine have written.
    const std::string tarAndSync = "'" + tar.string() + "' -cf '" + (work / "synced.tar").string() +
                                   "' . && sync '" + (work / "synced.tar").string() + "'";
    rows.push_back(measure("tar + sync", {sh, {"-c", tarAndSync}, tree.root, {}}, work / "synced.tar"));
    rows.push_back(measure("zip (deflate -6)", {onPath("zip"), {"-q", "-r", (work / "tree.zip").string(), "."}, tree.root, {}},
                           work / "tree.zip"));
    print(rows, tree);
    std::printf("\nbrimforge packing one empty file: %.1f MiB peak (the program and its libraries:\n"
                "the constant on top of the bound)\n",
                static_cast<double>(idle.peakBytes) / kMiB);

    std::printf("\n%u cores; best of %d runs each\n", lumbra::platform::usableProcessors(), kRuns);
    const Row* every = find(rows, "brimforge Quenza 5");
    const Row* one = find(rows, "brimforge Quenza 5, 1 thread");
    if (every != nullptr && one != nullptr) {
        std::printf("Quenza 5 on every core: %.2fx the speed of one thread (goal >= 1.7x); same bytes: %s\n",
                    one->seconds / every->seconds, sameContents(every->output, one->output) ? "yes" : "NO");
    }
    const Row* store = find(rows, "brimforge Store");
    const Row* storeOne = find(rows, "brimforge Store, 1 thread");
    const Row* synced = find(rows, "tar + sync");
    if (store != nullptr && synced != nullptr) {
        std::printf("Store on every core: %.2fx the time of tar + sync (goal <= 2.0x)\n",
                    store->seconds / synced->seconds);
    }
    if (store != nullptr && storeOne != nullptr) {
        std::printf("Store: same bytes on every core and on one thread: %s\n",
                    sameContents(store->output, storeOne->output) ? "yes" : "NO");
    }
    fs::remove_all(work);
    return 0;
}
