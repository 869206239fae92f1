// `lumbra replace` and `lumbra delete` of one entry of a large archive of many entries, next to
// copying that archive with `cp` and making the copy durable with `sync`: an edit that copies
// the untouched entries should cost little more than the copy, since its save is durable too.
//
//   build/bin/edit_bench [MiB] [entries]     (default: 1024 MiB in 4000 entries)
//
// The archive holds Store and Not entries of incompressible data, so that what is measured is
// the copy and the checks, not a codec; the replacing file is 1 MiB, stored. Wall time, best of
// three, one table with each row's ratio to cp + sync next to the goal.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "bench/program_on_path.h"
#include "common/crc16.h"
#include "lumbra/manager.h"
#include "platform/child_process.h"

namespace {

namespace fs = std::filesystem;
using lumbra::bench::onPath;

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kRuns = 3;
constexpr double kGoal = 1.5;
const fs::path kBin = LUMBRA_BENCH_BIN_DIR;

// Incompressible bytes, fast enough that a GiB takes a second or two to make.
std::vector<std::byte> noise(size_t size, uint64_t seed) {
    std::vector<std::byte> bytes(size);
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = static_cast<std::byte>(state >> 24);
    }
    return bytes;
}

// Writes the archive through the manager's packer; false when it cannot.
bool makeArchive(const fs::path& path, uint64_t totalBytes, size_t entries) {
    const size_t each = static_cast<size_t>(totalBytes / entries);
    std::vector<std::vector<std::byte>> stored;
    stored.reserve(entries);
    if (LBP_CreatePacker(3, 0, static_cast<uint32_t>(entries)) == 0) return false;
    for (size_t i = 0; i < entries; ++i) {
        stored.push_back(noise(each + i % 17, i));
        const auto& bytes = stored.back();
        const std::string name = "e" + std::to_string(i);
        const LB_FileTime time{static_cast<uint32_t>(i), 0x01DA0000};
        // Odd entries are Not data: the bytes are noise either way.
        if (LBP_SetPackingInfoA(static_cast<uint32_t>(i), name.c_str(), "bin",
                                static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()),
                                i % 2 == 0 ? 0 : 3, 1, lumbra::crc16(bytes), &time, bytes.data()) == 0) {
            return false;
        }
    }
    LBP_ResolvePosition();
    const bool saved = LBP_SaveToFileA(path.string().c_str()) != 0;
    LBP_DestroyPacker();
    return saved;
}

struct Row {
    std::string work;
    std::string tool;
    std::string note;  // why the row has no numbers
    double seconds = 0;
};

// Best of kRuns; the output is removed before each run, so every run writes a new file.
Row measure(std::string work, std::string tool, const fs::path& program, std::vector<std::string> arguments,
            const fs::path& output) {
    Row row{std::move(work), std::move(tool), {}, 0};
    if (program.empty() || !fs::exists(program)) {
        row.note = "not installed";
        return row;
    }
    for (int run = 0; run < kRuns; ++run) {
        fs::remove(output);
        const auto result = lumbra::platform::runChildProcess({program, arguments, output.parent_path(), {}});
        if (!result || result->exitCode != 0) {
            row.note = result ? "failed: " + (result->standardError + result->standardOutput).substr(0, 60)
                              : "cannot start";
            return row;
        }
        row.seconds = run == 0 ? result->seconds : std::min(row.seconds, result->seconds);
    }
    return row;
}

void print(const std::vector<Row>& rows, uint64_t archiveBytes, size_t entries) {
    const auto copy = std::ranges::find_if(rows, [](const Row& r) { return r.work == "copy" && r.note.empty(); });
    std::printf("\narchive of %zu entries, %.1f MiB; best of %d runs\n\n", entries,
                static_cast<double>(archiveBytes) / kMiB, kRuns);
    std::printf("| %-8s | %-44s | %8s | %12s | %6s |\n", "work", "tool", "time s", "x cp + sync", "goal");
    std::printf("|----------|----------------------------------------------|----------|--------------|--------|\n");
    for (const Row& row : rows) {
        if (!row.note.empty()) {
            std::printf("| %-8s | %-44s | %s\n", row.work.c_str(), row.tool.c_str(), row.note.c_str());
            continue;
        }
        const bool edit = row.work != "copy";
        char ratio[32] = "";
        if (copy != rows.end()) std::snprintf(ratio, sizeof ratio, "%.2f", row.seconds / copy->seconds);
        std::printf("| %-8s | %-44s | %8.2f | %12s | %6s |\n", row.work.c_str(), row.tool.c_str(), row.seconds,
                    ratio, edit ? "1.50" : "");
    }
    std::printf("\nThe goal: at most %.1f times cp + sync, plus the encoding of the new file (1 MiB "
                "stored: none to speak of).\n", kGoal);
}

}  // namespace

constexpr lumbra::bench::CountArgument kArguments[] = {{"MiB", 1024, 4000}, {"entries", 4000, 1'000'000}};
constexpr const char* kUsage =
    "Usage: edit_bench [MiB] [entries]\n"
    "  MiB      size of the archive, 1 to 4000 (default 1024)\n"
    "  entries  number of entries, 1 to 1000000 (default 4000)\n";

int main(int argc, char** argv) {
    const auto arguments = lumbra::bench::countArgumentsOrExit(argc, argv, kArguments, kUsage);
    const uint64_t totalBytes = arguments[0] << 20;
    const size_t entries = static_cast<size_t>(std::min<uint64_t>(arguments[1], totalBytes));
    const fs::path work = fs::temp_directory_path() / "lumbra-edit-bench";
    fs::remove_all(work);
    fs::create_directories(work);
    std::printf("making a %llu MiB archive of %zu entries under %s ...\n",
                static_cast<unsigned long long>(arguments[0]), entries, work.c_str());
    std::fflush(stdout);
    const fs::path archive = work / "big.pak";
    if (!makeArchive(archive, totalBytes, entries)) {
        std::fprintf(stderr, "edit_bench: cannot write %s\n", archive.c_str());
        return 1;
    }
    {
        const auto bytes = noise(1 << 20, 99);
        std::ofstream(work / "new.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string middle = "e" + std::to_string(entries / 2) + ".bin";
    const fs::path plugins = kBin / "LumbraManagerPlugin";
    const fs::path lumbra = kBin / "lumbra";
    const fs::path output = work / "out" / "edited.pak";
    fs::create_directories(output.parent_path());

    std::vector<Row> rows;
    rows.push_back(measure("copy", "cp + sync", onPath("sh"),
                           {"-c", "cp \"$0\" \"$1\" && sync", archive.string(), output.string()}, output));
    rows.push_back(measure("replace", "lumbra replace (1 MiB, Store, middle entry)", lumbra,
                           {"replace", "--plugins", plugins.string() + "/", "-o", output.string(),
                            archive.string(), middle, (work / "new.bin").string()},
                           output));
    rows.push_back(measure("delete", "lumbra delete (middle entry)", lumbra,
                           {"delete", "--plugins", plugins.string() + "/", "-o", output.string(),
                            archive.string(), middle},
                           output));
    print(rows, fs::file_size(archive), entries);
    fs::remove_all(work);
    return 0;
}
