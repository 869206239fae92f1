// `lumbra unpack` of an archive next to brimforge building that archive from its files, on
// every core and on one thread: wall time, CPU time and peak memory, each the best of three
// runs taken in turn, one table; then the ratio that unpack is held to, and whether the folder
// it wrote rebuilds the archive byte for byte.
//
//   build/bin/unpack_bench [MiB] [files]     (default: 120 MiB, at least 3000 files)
//
// The files are those of bench/flat_tree.h, packed with Quenza level 5: unpack decodes every
// entry twice (the check of the whole archive before anything is written, then the unpacking)
// and encodes each again to find its level, which the archive does not record. The rows of
// `lumbra test` and `lumbra extract` of the same archive show what the rest costs. Every
// program syncs what it writes; the "--no-sync" row shows what unpack's syncs cost.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_arguments.h"
#include "bench/build_settings.h"
#include "bench/flat_tree.h"
#include "bench/same_contents.h"
#include "bench/timed_run.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using lumbra::bench::FlatTree;
using lumbra::bench::sameContents;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kRuns = 3;
// What unpack may take next to a build of the same archive on every core.
constexpr double kUnpackGoal = 1.2;

const fs::path kBin = LUMBRA_BENCH_BIN_DIR;

struct Command {
    std::string label;
    lumbra::platform::ChildProcessRequest request;
    fs::path output;  // removed before each run: the archive or the unpacked folder
};

struct Row {
    std::string label;
    std::string note;  // why the row has no numbers
    lumbra::bench::TimedRun best;
};

// Every command once per round, in turn, so that a machine whose speed drifts slows them alike;
// each row keeps its fastest run. A command that fails once gives a note and runs no more.
std::vector<Row> measureInTurn(const std::vector<Command>& commands, const fs::path& work) {
    std::vector<Row> rows;
    for (const Command& command : commands) rows.push_back({command.label, {}, {}});
    for (int round = 0; round < kRuns; ++round) {
        for (size_t i = 0; i < commands.size(); ++i) {
            Row& row = rows[i];
            if (!row.note.empty()) continue;
            fs::remove_all(commands[i].output);
            const auto run = lumbra::bench::runTimed(commands[i].request, work / "figures");
            if (!run || run->exitCode != 0) {
                row.note = run ? "failed (" + std::to_string(run->exitCode) + "): " + run->standardError.substr(0, 60)
                               : "cannot start";
                continue;
            }
            if (round == 0 || run->seconds < row.best.seconds) row.best = *run;
        }
    }
    return rows;
}

Command build(const std::string& label, const FlatTree& tree, const fs::path& work, int threads,
              const fs::path& archive) {
    const fs::path settings = lumbra::bench::writeBuildSettings(work, threads, kBin / "LumbraManagerPlugin");
    return {label,
            {kBin / "brimforge",
             {"-list", (work / "list.txt").string(), "-ini", settings.string(), "-out", archive.string()},
             tree.root,
             {}},
            archive};
}

// `lumbra COMMAND [options] ARCHIVE`; output: what the command writes, removed before each run.
Command lumbraRun(const std::string& label, const std::string& command, const fs::path& archive,
               std::vector<std::string> options, const fs::path& output) {
    std::vector<std::string> arguments{command, "--plugins", (kBin / "LumbraManagerPlugin").string() + "/"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(archive.string());
    return {label, {kBin / "lumbra", arguments, {}, {}}, output};
}

// Whether brimforge, run with the list and settings that unpack wrote, gives the archive again.
std::string rebuildCheck(const fs::path& folder, const fs::path& archive) {
    const fs::path rebuilt = folder.parent_path() / "rebuilt.pak";
    fs::remove(rebuilt);
    const auto run = lumbra::platform::runChildProcess(
        {kBin / "brimforge", {"-list", "list.txt", "-ini", "brimforge.ini", "-out", rebuilt.string()}, folder, {}});
    if (!run || run->exitCode != 0) return "NO (the rebuild failed)";
    return sameContents(rebuilt, archive) ? "yes" : "NO";
}

void print(const std::vector<Row>& rows, const FlatTree& tree) {
    std::printf("\n%zu files, %.1f MiB, Quenza level 5; %u cores; best of %d runs taken in turn\n\n",
                tree.files.size(), static_cast<double>(tree.totalBytes) / kMiB,
                lumbra::platform::usableProcessors(), kRuns);
    std::printf("| %-34s | %8s | %8s | %8s | %13s |\n", "run", "time s", "MiB/s", "CPU s", "peak mem MiB");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(10, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str(), std::string(15, '-').c_str());
    for (const Row& row : rows) {
        if (!row.note.empty()) {
            std::printf("| %-34s | %s\n", row.label.c_str(), row.note.c_str());
            continue;
        }
        std::printf("| %-34s | %8.2f | %8.1f | %8.2f | %13.1f |\n", row.label.c_str(), row.best.seconds,
                    static_cast<double>(tree.totalBytes) / kMiB / row.best.seconds, row.best.cpuSeconds,
                    static_cast<double>(row.best.peakBytes) / kMiB);
    }
}

const Row* find(const std::vector<Row>& rows, const std::string& label) {
    const auto row = std::ranges::find_if(rows, [&](const Row& r) { return r.label == label && r.note.empty(); });
    return row == rows.end() ? nullptr : &*row;
}

}  // namespace

constexpr lumbra::bench::CountArgument kArguments[] = {{"MiB", 120, 1 << 20},
                                                       {"files", 3000, 10'000'000}};
constexpr const char* kUsage =
    "Usage: unpack_bench [MiB] [files]\n"
    "  MiB    size of the generated files, 1 to 1048576 (default 120)\n"
    "  files  the least number of files, 1 to 10000000 (default 3000)\n";

int main(int argc, char** argv) {
    const auto arguments = lumbra::bench::countArgumentsOrExit(argc, argv, kArguments, kUsage);
    if (!fs::exists(kBin / "LumbraManagerPlugin/QuenzaEncode.dll")) {
        std::fprintf(stderr, "unpack_bench: QuenzaEncode.dll is not built\n");
        return 1;
    }
    const fs::path work = fs::temp_directory_path() / "lumbra-unpack-bench";
    fs::remove_all(work);
    fs::create_directories(work);
    std::printf("generating %llu MiB in at least %llu files under %s ...\n",
                static_cast<unsigned long long>(arguments[0]), static_cast<unsigned long long>(arguments[1]),
                work.c_str());
    std::fflush(stdout);
    const FlatTree tree = lumbra::bench::makeFlatTree(work / "tree", arguments[0] << 20, arguments[1]);
    lumbra::bench::writeFlatList(tree, work / "list.txt", 1, 5);

    // unpack reads an archive that the first row leaves in place; the rows that build it again
    // write one of their own.
    const fs::path archive = work / "tree.pak";
    const auto made = lumbra::platform::runChildProcess(build("", tree, work, 0, archive).request);
    if (!made || made->exitCode != 0) {
        std::fprintf(stderr, "unpack_bench: brimforge could not pack the tree: %s\n",
                     made ? made->standardError.c_str() : "it cannot start");
        return 1;
    }
    const fs::path folder = work / "unpacked";
    const fs::path extracted = work / "extracted";
    const std::vector<Command> commands{
        build("brimforge -list, every core", tree, work, 0, work / "every.pak"),
        build("brimforge -list, 1 thread", tree, work, 1, work / "one.pak"),
        // The two parts of unpack but the level search: the check of the whole archive before
        // anything is written, then decoding and writing every entry as a file.
        lumbraRun("lumbra test", "test", archive, {}, work / "nothing"),
        lumbraRun("lumbra extract", "extract", archive, {"-o", extracted.string()}, extracted),
        lumbraRun("lumbra unpack --no-sync", "unpack", archive, {"-o", folder.string(), "--no-sync"}, folder),
        // Last, so that the rebuild check below reads the folder of a synced run.
        lumbraRun("lumbra unpack", "unpack", archive, {"-o", folder.string()}, folder),
    };
    const std::vector<Row> rows = measureInTurn(commands, work);
    print(rows, tree);

    std::printf("\n");
    const Row* unpacked = find(rows, "lumbra unpack");
    for (const auto& [label, goal] : {std::pair{"brimforge -list, every core", kUnpackGoal},
                                      std::pair{"brimforge -list, 1 thread", 0.0}}) {
        const Row* built = find(rows, label);
        if (unpacked == nullptr || built == nullptr) continue;
        std::printf("lumbra unpack / %s: %.2fx the time", label, unpacked->best.seconds / built->best.seconds);
        if (goal > 0) std::printf(" (goal: at most %.1fx)", goal);
        std::printf("\n");
    }
    const Row* tested = find(rows, "lumbra test");
    const Row* extractedRow = find(rows, "lumbra extract");
    const Row* everyCore = find(rows, "brimforge -list, every core");
    if (tested != nullptr && extractedRow != nullptr && everyCore != nullptr) {
        std::printf("lumbra test + lumbra extract / brimforge -list, every core: %.2fx the time (what unpack does "
                    "besides its level search)\n",
                    (tested->best.seconds + extractedRow->best.seconds) / everyCore->best.seconds);
    }
    if (unpacked != nullptr) {
        std::printf("the unpacked folder rebuilds the archive byte for byte: %s\n",
                    rebuildCheck(folder, archive).c_str());
    }
    fs::remove_all(work);
    return 0;
}
