// `lumbra extract` and `lumbra test` next to tar, unzip and 7z extracting and testing the same
// files: wall time, best of three, one table, then the ratio that extraction is held to.
//
//   build/bin/extract_bench [MiB] [files]     (default: 110 MiB, at least 2900 files)
//
// The files are those of bench/flat_tree.h, in one flat folder, which every tool writes. lumbra
// makes each file durable before it gets its name; tar and unzip do not sync at all, hence the
// extra "tar xf + sync" row, and the "--no-sync" row of lumbra, which gives what tar gives.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "bench/flat_tree.h"
#include "bench/program_on_path.h"
#include "platform/child_process.h"

namespace {

namespace fs = std::filesystem;
using lumbra::bench::onPath;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kRuns = 3;

const fs::path kBin = LUMBRA_BENCH_BIN_DIR;

using lumbra::bench::FlatTree;

// A row counts as measured only while note is empty: print() and find() both test it before they
// use seconds, which may still be 0 otherwise.
struct Row {
    std::string work;
    std::string tool;
    std::string note;  // why the row has no numbers
    double seconds = 0;
};

// Runs the command in a fresh folder, best of kRuns; a command that fails gives a note.
Row measure(std::string work, std::string tool, const fs::path& program, std::vector<std::string> arguments,
            const fs::path& folder) {
    Row row{std::move(work), std::move(tool), {}, 0};
    // An empty path comes from a tool that is not on the PATH; the exists() test covers lumbra
    // itself, whose path is put together from kBin.
    if (program.empty() || !fs::exists(program)) {
        row.note = "not installed";
        return row;
    }
    for (int run = 0; run < kRuns; ++run) {
        // tar, unzip and 7z get no destination and write into their working directory, so each run
        // needs an empty one, or the later runs would meet the files of the first. The clearing is
        // not in the time, which comes from the child process alone.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto result = lumbra::platform::runChildProcess({program, arguments, folder, {}});
        if (!result || result->exitCode != 0) {
            // One failure ends the row, even after good runs. The message is cut to 60 characters
            // to keep the table readable.
            row.note = result ? "failed: " + (result->standardError + result->standardOutput).substr(0, 60)
                              : "cannot start";
            return row;
        }
        // The first run sets the value, since the initial 0 would win every comparison: 1.4, 1.2
        // and 1.3 s give 1.4, 1.2, 1.2.
        row.seconds = run == 0 ? result->seconds : std::min(row.seconds, result->seconds);
    }
    return row;
}

// Packs the tree with brimforge; false when it cannot.
bool pack(const FlatTree& tree, const fs::path& work, const std::string& label, int type, int level) {
    // The list names files relative to the tree, so brimforge has to run in tree.root. main() must
    // have written bench.ini before the first call.
    lumbra::bench::writeFlatList(tree, work / (label + ".txt"), type, level);
    const auto result = lumbra::platform::runChildProcess(
        {kBin / "brimforge",
         {"-list", (work / (label + ".txt")).string(), "-ini", (work / "bench.ini").string(), "-out",
          (work / (label + ".pak")).string()},
         tree.root,
         {}});
    return result && result->exitCode == 0;
}

void print(const std::vector<Row>& rows, const FlatTree& tree) {
    std::printf("\n%zu files, %.1f MiB, in one folder; best of %d runs\n\n", tree.files.size(),
                static_cast<double>(tree.totalBytes) / kMiB, kRuns);
    std::printf("| %-8s | %-32s | %8s | %8s |\n", "work", "tool", "time s", "MiB/s");
    std::printf("|%s|%s|%s|%s|\n", std::string(10, '-').c_str(), std::string(34, '-').c_str(),
                std::string(10, '-').c_str(), std::string(10, '-').c_str());
    // The rate divides the size of the unpacked files, not of the archive, by the time, so that
    // rows of different formats compare: 110 MiB in 0.5 s is 220 MiB/s whatever the compression.
    for (const Row& row : rows) {
        if (!row.note.empty()) {
            std::printf("| %-8s | %-32s | %s\n", row.work.c_str(), row.tool.c_str(), row.note.c_str());
            continue;
        }
        std::printf("| %-8s | %-32s | %8.2f | %8.1f |\n", row.work.c_str(), row.tool.c_str(), row.seconds,
                    static_cast<double>(tree.totalBytes) / kMiB / row.seconds);
    }
}

// Looks a row up by its exact tool text; null when it is absent or has no numbers. The pointer
// goes into rows, so nothing may be added to the vector while it is in use.
const Row* find(const std::vector<Row>& rows, const std::string& tool) {
    const auto row = std::ranges::find_if(rows, [&](const Row& r) { return r.tool == tool && r.note.empty(); });
    return row == rows.end() ? nullptr : &*row;
}

}  // namespace

constexpr lumbra::bench::CountArgument kArguments[] = {{"MiB", 110, 1 << 20},
                                                       {"files", 2900, 10'000'000}};
constexpr const char* kUsage =
    "Usage: extract_bench [MiB] [files]\n"
    "  MiB    size of the generated files, 1 to 1048576 (default 110)\n"
    "  files  the least number of files, 1 to 10000000 (default 2900)\n";

int main(int argc, char** argv) {
    // Comes before the work folder is touched, because help or a bad argument ends the program
    // here.
    const auto arguments = lumbra::bench::countArgumentsOrExit(argc, argv, kArguments, kUsage);
    const fs::path work = fs::temp_directory_path() / "lumbra-extract-bench";
    fs::remove_all(work);
    fs::create_directories(work);
    std::printf("generating %llu MiB in at least %llu files under %s ...\n",
                static_cast<unsigned long long>(arguments[0]), static_cast<unsigned long long>(arguments[1]),
                work.c_str());
    std::fflush(stdout);
    const FlatTree tree = lumbra::bench::makeFlatTree(work / "tree", arguments[0] << 20, arguments[1]);

    const fs::path plugins = kBin / "LumbraManagerPlugin";
    // The temporary stream is closed at the end of this statement, so the settings are on file
    // before pack() starts brimforge.
    std::ofstream(work / "bench.ini") << "[General]\nMaxFileCount=1000000\nLumbraManagerPluginDirectory="
                                      << plugins.string() << "/\n";
    std::printf("packing it with brimforge, tar, zip and 7z ...\n");
    std::fflush(stdout);
    const bool haveStore = pack(tree, work, "store", 0, 0);
    // Without the encoder plug-in no packing is tried, and the Quenza rows carry a note instead of
    // times.
    const bool haveQuenza = fs::exists(plugins / "QuenzaEncode.dll") && pack(tree, work, "quenza", 1, 5);
    const fs::path tar = onPath("tar"), zip = onPath("zip"), unzip = onPath("unzip");
    // Debian's 7zip package names the program 7zz.
    const fs::path sevenZip = onPath("7z").empty() ? onPath("7zz") : onPath("7z");
    const auto packWith = [&](const fs::path& program, std::vector<std::string> args) {
        // The result is not looked at: if packing fails, the archive is missing and the row that
        // reads it reports the failure.
        if (!program.empty()) lumbra::platform::runChildProcess({program, std::move(args), tree.root, {}});
    };
    // The archives go beside the tree, not into it, so that no tool packs its own output or that
    // of another.
    packWith(tar, {"-cf", (work / "tree.tar").string(), "."});
    packWith(zip, {"-q", "-r", (work / "tree.zip").string(), "."});
    packWith(sevenZip, {"a", "-bd", "-mx=1", (work / "tree.7z").string(), "."});

    const fs::path out = work / "out";
    const fs::path lumbra = kBin / "lumbra";
    // Builds and measures one lumbra row. The caller gives the command and its options; the
    // plug-in folder and then the archive are appended, as in "test --plugins DIR/ store.pak".
    const auto lumbraRow = [&](const std::string& what, const std::string& label, const std::string& archive,
                               bool have, std::vector<std::string> args) {
        const std::string tool = "lumbra " + what + " (" + label + ")";
        if (!have) return Row{what, tool, "no " + label + " archive: brimforge or its plug-in is not built", 0};
        args.insert(args.end(), {"--plugins", plugins.string() + "/", (work / (archive + ".pak")).string()});
        return measure(what, tool, lumbra, args, out);
    };
    std::vector<Row> rows;
    rows.push_back(lumbraRow("extract", "Store", "store", haveStore, {"extract", "-o", out.string()}));
    rows.push_back(lumbraRow("extract", "Quenza 5", "quenza", haveQuenza, {"extract", "-o", out.string()}));
    Row unsynced = lumbraRow("extract", "Store", "store", haveStore, {"extract", "--no-sync", "-o", out.string()});
    // lumbraRow() names this row like the synced one, "lumbra extract (Store)"; without its own
    // name, find() could not tell them apart.
    unsynced.tool = "lumbra extract --no-sync (Store)";
    rows.push_back(unsynced);
    rows.push_back(measure("extract", "tar xf", tar, {"-xf", (work / "tree.tar").string()}, out));
    // The paths reach the shell as $0 and $1, not inside the script text, so spaces in them do no
    // harm. The time covers both commands.
    rows.push_back(measure("extract", "tar xf + sync", onPath("sh"),
                           {"-c", "\"$0\" -xf \"$1\" && sync", tar.string(), (work / "tree.tar").string()}, out));
    rows.push_back(measure("extract", "unzip (deflate)", unzip, {"-q", (work / "tree.zip").string()}, out));
    rows.push_back(measure("extract", "7z x (LZMA2 -mx=1)", sevenZip, {"x", "-bd", "-y", (work / "tree.7z").string()}, out));
    // The test rows use the out folder only as a fresh working directory.
    rows.push_back(lumbraRow("test", "Store", "store", haveStore, {"test"}));
    rows.push_back(lumbraRow("test", "Quenza 5", "quenza", haveQuenza, {"test"}));
    rows.push_back(measure("test", "unzip -t (deflate)", unzip, {"-tq", (work / "tree.zip").string()}, out));
    rows.push_back(measure("test", "7z t (LZMA2 -mx=1)", sevenZip, {"t", "-bd", (work / "tree.7z").string()}, out));
    print(rows, tree);

    std::printf("\n");
    // These texts must match the tool names of the rows above letter for letter, or the ratio is
    // silently left out. The first two pairs compare like with like, both without syncing and then
    // both with it; the last sets durable extraction against plain tar.
    for (const auto& [ours, theirs] : {std::pair{"lumbra extract --no-sync (Store)", "tar xf"},
                                       std::pair{"lumbra extract (Store)", "tar xf + sync"},
                                       std::pair{"lumbra extract (Store)", "tar xf"}}) {
        const Row* a = find(rows, ours);
        const Row* b = find(rows, theirs);
        if (a != nullptr && b != nullptr) {
            std::printf("%s / %s: %.2fx the time (goal: at most 1.5x)\n", ours, theirs, a->seconds / b->seconds);
        }
    }
    fs::remove_all(work);
    // A missed goal or a failed row shows only in the printed text; the exit code is 0 all the
    // same.
    return 0;
}
