/*
 * Builds the table of writer runs that the power failure tests are instantiated from. One set of
 * generated entries feeds all scenarios, and each scenario pairs a promise with a prepare function
 * that lays out the folders and returns the command. Nothing touches the disk until prepare is
 * called, which must happen before the first snapshot, so that its own writes are neither recorded
 * nor checked. Whatever the writer is to change goes in the watched folder, and what it merely
 * reads goes in inputs.
 */
#include "tests/power_failure/writers/writer_scenarios.h"

#include "tests/support/archive_builder.h"
#include "tests/support/build_paths.h"
#include "tests/support/files.h"
#include "tests/support/writer_temporaries.h"

namespace lumbra::power_failure {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// kLumbra and kBrimforge are built from this string, so it must stay defined above them: globals
// in one source file are initialized in order of definition.
const std::string kBinDir = test::buildPath(LUMBRA_TEST_BIN_DIR);
const std::string kLumbra = kBinDir + "lumbra";
const std::string kBrimforge = kBinDir + "brimforge";
const std::string kPluginDir = test::buildPath(LUMBRA_TEST_PLUGIN_DIR);

// Where each writer keeps the temporaries it documents. An archive writer's lie beside the
// archive. extract's and unpack's: one staging folder in the output folder, holding its lock and
// such temporaries.
const std::string kTemporaries = R"((.*/)?)" + std::string(test::kTemporaryFileName);
// The last group is optional, so the pattern matches the staging folder itself as well as the lock
// or a temporary directly inside it.
const std::string kStaging = R"((.*/)?)" + std::string(test::kStagingFolderName) + "(/" + test::kStagingLockName +
                             "|/" + test::kTemporaryFileName + ")?";

struct Entry {
    std::string name;
    std::string extension;
    Bytes contents;
    bool inverted;  // stored as Not, else Store
    uint64_t lastWriteTime;
};

// Entries of every kind a writer meets: the largest first, an empty one, one of exactly a
// block, and the rest of up to three blocks; Store and Not alternating.
std::vector<Entry> entriesOf(const ScenarioSize& size) {
    std::vector<Entry> entries;
    for (size_t i = 0; i < size.entries; ++i) {
        // With the default size the lengths are 10000, 0, 4096, 3091 and 4088: entry 3 gives 100 +
        // 2991, entry 4 gives 100 + 3988. The remainder keeps later entries between 100 and 12099
        // bytes, however many there are. The seed depends on the index alone, so every call gives
        // the same contents.
        const size_t length = i == 0 ? size.largestEntry : i == 1 ? 0 : i == 2 ? 4096 : 100 + (997 * i) % 12000;
        entries.push_back({"entry" + std::to_string(i), i % 2 == 0 ? "txt" : "bin",
                           test::randomBytes(length, static_cast<uint32_t>(i + 1)), i % 2 == 1,
                           133277812891234567ull + i * 10'000'000ull});
    }
    return entries;
}

std::string fileName(const Entry& entry) { return entry.name + "." + entry.extension; }

// Writes the archive and hands its path back, so that a scenario can pack and name it within one
// expression.
fs::path packed(const fs::path& path, const std::vector<Entry>& entries) {
    std::vector<test::PackedEntry> packedEntries;
    for (const Entry& e : entries) {
        packedEntries.push_back(e.inverted ? test::notEntry(e.name, e.extension, e.contents, e.lastWriteTime)
                                           : test::storeEntry(e.name, e.extension, e.contents, e.lastWriteTime));
    }
    test::packArchive(path, packedEntries);
    return path;
}

// The closing 0 is the time limit, which runRecorded replaces with its own before the start.
platform::ChildProcessRequest lumbra(const fs::path& inputs, std::vector<std::string> arguments) {
    return {kLumbra, std::move(arguments), inputs, {}, 0};
}

// The list file brimforge packs: the entries' files in inputs.
void writeBrimforgeInputs(const fs::path& inputs, const std::vector<Entry>& entries, const std::string& list) {
    std::string lines;
    for (const Entry& e : entries) {
        test::writeFile(inputs / (e.name + ".dat"), e.contents);
        // Entry 1 becomes "entry1.dat,entry1,bin,3,0,0": source file, name, extension, then 3 for
        // an entry stored as Not or 0 for Store. Its last write time is not passed on.
        lines += e.name + ".dat," + e.name + "," + e.extension + "," + (e.inverted ? "3" : "0") + ",0,0\n";
    }
    test::writeFile(inputs / list, lines);
    test::writeFile(inputs / "brimforge.ini", "[General]\nLumbraManagerPluginDirectory=" + kPluginDir +
                                                  "\nMaxFileCount=" + std::to_string(entries.size()) + "\n");
}

// The save syncs the new archive before its rename and the folder after it, so an archive
// written with exit 0 survives a power failure.
Promise archivePromise(const std::string& target) {
    return {Promise::Kind::replacesArchive, target, {kTemporaries}, true};
}

// Without syncing, the weaker kind of promise applies and the run is not expected to be durable at
// exit. The staging folder may be left over in either case.
Promise extractPromise(bool synced) {
    return synced ? Promise{Promise::Kind::namesCompleteFiles, "", {kStaging}, true}
                  : Promise{Promise::Kind::namesNothingElse, "", {kStaging}, false};
}

std::vector<std::string> filesUnder(const std::string& folder, const std::vector<Entry>& entries,
                                    std::vector<std::string> more = {}) {
    for (const Entry& e : entries) more.push_back(folder + "/" + fileName(e));
    return more;
}

// An edit command on song.pak in the watched folder.
WriterScenario edit(const std::string& name, const std::vector<Entry>& entries,
                    std::function<std::vector<std::string>(const fs::path& inputs, const fs::path& archive)> arguments) {
    // The archive is packed before arguments is called, and arguments may also write files the
    // command needs into inputs. The captures are copies because prepare runs long after this
    // function and the entries passed to it are gone.
    return {name, archivePromise("song.pak"),
            [=](const fs::path& inputs, const fs::path& watched) {
                const fs::path archive = packed(watched / "song.pak", entries);
                return lumbra(inputs, arguments(inputs, archive));
            },
            {"song.pak"}};
}

// synced chooses only the promise, while options decide what the program does, so a caller that
// passes --no-sync must also pass false here.
WriterScenario extraction(const std::string& name, const std::vector<Entry>& entries, std::vector<std::string> options,
                          bool synced) {
    std::vector<std::string> arguments{"extract"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return {name, extractPromise(synced),
            [=](const fs::path& inputs, const fs::path& watched) {
                // Each test of a scenario calls prepare again, so the command is built on a fresh
                // copy and the captured arguments stay as they were.
                std::vector<std::string> command = arguments;
                command.insert(command.end(), {packed(inputs / "song.pak", entries).string(), "-o", (watched / "out").string()});
                return lumbra(inputs, command);
            },
            filesUnder("out", entries)};
}

WriterScenario unpacking(const std::string& name, const std::vector<Entry>& entries, bool synced) {
    return {name, extractPromise(synced),
            [=](const fs::path& inputs, const fs::path& watched) {
                std::vector<std::string> command{"unpack", packed(inputs / "song.pak", entries).string(), "-o",
                                                 (watched / "song").string()};
                // Here the flag and the promise come from the same parameter, so they cannot
                // disagree.
                if (!synced) command.push_back("--no-sync");
                return lumbra(inputs, command);
            },
            filesUnder("song", entries, {"song/list.txt", "song/brimforge.ini"})};
}

}  // namespace

// Each name becomes part of a GoogleTest test name, so it must be unique and hold only letters,
// digits and underscores. size.entries must be at least 2: Delete takes the second entry, and the
// Brimforge scenario drops the last one.
std::vector<WriterScenario> writerScenarios(const ScenarioSize& size) {
    const std::vector<Entry> entries = entriesOf(size);
    std::vector<WriterScenario> scenarios;
    // The archive of all but the last entry is there; the list packs all of them over it.
    scenarios.push_back({"BrimforgeListOverArchive", archivePromise("song.pak"),
                         [=](const fs::path& inputs, const fs::path& watched) {
                             // With five entries the old archive holds entry0 to entry3, so the
                             // packed list differs from it by entry4.
                             const std::vector<Entry> earlier(entries.begin(), entries.end() - 1);
                             packed(watched / "song.pak", earlier);
                             writeBrimforgeInputs(inputs, entries, "list.txt");
                             return platform::ChildProcessRequest{
                                 kBrimforge,
                                 {"-list", "list.txt", "-ini", "brimforge.ini", "-out", (watched / "song.pak").string()},
                                 inputs,
                                 {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
                                 0};
                         },
                         {"song.pak"}});
    scenarios.push_back(edit("Add", entries, [](const fs::path& inputs, const fs::path& archive) {
        test::writeFile(inputs / "added.txt", test::randomBytes(7000, 99));
        return std::vector<std::string>{"add", archive.string(), (inputs / "added.txt").string()};
    }));
    scenarios.push_back(edit("Replace", entries, [=](const fs::path& inputs, const fs::path& archive) {
        test::writeFile(inputs / "replacement.txt", test::randomBytes(6000, 98));
        // Takes the first entry, the one sized by largestEntry, and puts 6000 bytes in its place.
        return std::vector<std::string>{"replace", archive.string(), fileName(entries[0]), (inputs / "replacement.txt").string()};
    }));
    scenarios.push_back(edit("Delete", entries, [=](const fs::path&, const fs::path& archive) {
        // The second entry is the empty one, so this removes an entry without any data.
        return std::vector<std::string>{"delete", archive.string(), fileName(entries[1])};
    }));
    scenarios.push_back(edit("Rename", entries, [=](const fs::path&, const fs::path& archive) {
        return std::vector<std::string>{"rename", archive.string(), fileName(entries[0]), "renamed.txt"};
    }));
    scenarios.push_back(extraction("Extract", entries, {}, true));
    scenarios.push_back(extraction("ExtractNoSync", entries, {"--no-sync"}, false));
    // -f over an older file of one entry's name, beside a file the run does not touch.
    WriterScenario replacing = extraction("ExtractReplacingFiles", entries, {"-f"}, true);
    // The capture copies the original prepare before the assignment replaces it, so the wrapper
    // calls the plain extraction and not itself. The older files are in place before the run
    // starts and so belong to the first snapshot.
    replacing.prepare = [prepare = replacing.prepare, first = fileName(entries[0])](const fs::path& inputs,
                                                                                   const fs::path& watched) {
        fs::create_directory(watched / "out");
        test::writeFile(watched / "out" / first, "an older file of that name\n");
        test::writeFile(watched / "out" / "keep.dat", "a file no entry names\n");
        return prepare(inputs, watched);
    };
    // The replaced file is already among the paths extraction listed; this one adds that the
    // untouched neighbour must survive.
    replacing.leaves.push_back("out/keep.dat");
    scenarios.push_back(replacing);
    scenarios.push_back(unpacking("Unpack", entries, true));
    scenarios.push_back(unpacking("UnpackNoSync", entries, false));
    return scenarios;
}

}  // namespace lumbra::power_failure
