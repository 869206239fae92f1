/*
 * Builds the fixture archive, makes the command line of each writer and judges what a killed or
 * stopped run left on disk. For each writer, prepare sets up a point folder for a run, and
 * recordReference must have stored the result of an uninterrupted run before anything is checked.
 * The checks compare the leftovers with that reference byte for byte. After a kill they also run
 * the same command over the leftovers, unless the archive is already new or matches neither
 * version, and expect the reference again.
 */
#include "tests/crash/writers.h"

#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tests/support/writer_temporaries.h"

namespace lumbra::crash {
namespace {

const std::regex kStagingFolder(test::kStagingFolderName);
const std::regex kTemporaryFile(test::kTemporaryFileName);
constexpr const char* kArchiveName = "a.pak";
constexpr const char* kOutputName = "out";
// The entry the edits change.
constexpr const char* kEditedEntry = "f0100.txt";

// A file that cannot be opened reads as empty. A vanished archive thus shows up as a difference
// from the reference and not as an exception.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are handed over
    // before a writer is started to read them.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string fileName(const fs::path& path) { return path.filename().string(); }

// Text that compresses like prose: words of a small alphabet, seeded.
std::string sampleText(std::mt19937& random, size_t size) {
    static constexpr char kLetters[] = "etaoinshrdlu ";
    // The array has 14 bytes with its closing zero and the bounds are inclusive, so the indices
    // run from 0 to 12, the space being the last.
    std::uniform_int_distribution<size_t> letter(0, sizeof kLetters - 2);
    std::string text(size, ' ');
    for (char& c : text) c = kLetters[letter(random)];
    return text;
}

// The files a folder writer left, by name; staging folders are said apart.
struct FolderState {
    // Ordered by name, so two folders compare equal whatever order the directory listing gives.
    std::map<std::string, FileState> files;
    std::vector<std::string> staging;  // names
    std::vector<std::string> strange;  // neither a file nor a staging folder
};

// Looks at the top level only; what a staging folder holds is checked by stagingViolations.
FolderState stateOf(const fs::path& folder) {
    FolderState state;
    // A writer killed early may not have made its folder yet. That counts as an empty one.
    if (!fs::exists(folder)) return state;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = fileName(item.path());
        if (item.is_directory() && std::regex_match(name, kStagingFolder)) {
            state.staging.push_back(name);
        } else if (item.is_regular_file() && !item.is_symlink()) {
            state.files[name] = {readAll(item.path()), fs::last_write_time(item.path())};
        } else {
            state.strange.push_back(name);
        }
    }
    return state;
}

// A staging folder holds its lock and the run's temporary files, nothing else.
std::vector<std::string> stagingViolations(const fs::path& staging) {
    std::vector<std::string> violations;
    for (const auto& item : fs::directory_iterator(staging)) {
        const std::string name = fileName(item.path());
        // is_regular_file follows symbolic links, so a link to a file has to be ruled out
        // separately.
        const bool plainFile = item.is_regular_file() && !item.is_symlink();
        if (!plainFile || (name != test::kStagingLockName && !std::regex_match(name, kTemporaryFile))) {
            violations.push_back(fileName(staging) + " holds " + name + ", which is neither its lock nor a temporary file");
        }
    }
    return violations;
}

std::string describe(const ChildEnd& end) {
    std::ostringstream text;
    // A run ended by a signal has exit code -1, which the added word explains.
    text << "exit code " << end.exitCode << (end.signalled ? " (killed)" : "");
    if (!end.standardError.empty()) text << ", saying: " << end.standardError;
    return text.str();
}

}  // namespace

// Writes the source files, both lists and the settings, then has brimforge build the base archive
// from the first list. It throws when that fails, as every later comparison rests on this archive.
Fixture makeFixture(const fs::path& root, const fs::path& binaries, size_t entries) {
    Fixture fixture{binaries / "lumbra", binaries / "brimforge", binaries / "LumbraManagerPlugin/",
                    root / "sources", root / "base.pak", root / "sources/new.txt"};
    fs::create_directories(fixture.sources);
    // A fixed seed gives the same files for the same number of entries, so a kill point can be run
    // again on equal input.
    std::mt19937 random(20260126);
    std::uniform_int_distribution<size_t> size(500, 8000);
    std::ostringstream base, reordered;
    std::vector<std::string> lines;
    for (size_t i = 0; i < entries; ++i) {
        char name[32];
        // Gives f0000.txt, f0001.txt and so on. The edits need f0100.txt, so there must be at
        // least 101 entries.
        std::snprintf(name, sizeof name, "f%04zu.txt", i);
        const fs::path file = fixture.sources / name;
        writeAll(file, sampleText(random, size(random)));
        // Quenza level 5, and for the rebuild the same files stored as they are, in reverse.
        base << '"' << file.string() << "\",,,1,5,0\n";
        lines.push_back('"' + file.string() + "\",,,0,0,0\n");
    }
    // The other order and storage make the rebuilt archive differ from the base one; with equal
    // bytes checkArchive could not tell old from new.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) reordered << *line;
    writeAll(fixture.sources / "list.txt", base.str());
    writeAll(fixture.sources / "list-reordered.txt", reordered.str());
    writeAll(fixture.sources / "brimforge.ini",
             "[General]\nMaxFileCount=" + std::to_string(entries + 1) +
                 "\nLumbraManagerPluginDirectory=" + fixture.plugins.string() + "\n");
    // 262144 bytes, against at most 8000 for an entry, so add and replace have far more data to
    // write than one ordinary entry.
    writeAll(fixture.newFile, sampleText(random, 256 * 1024));
    const ChildEnd built = runToEnd({{fixture.brimforge.string(), "-list", (fixture.sources / "list.txt").string(), "-ini",
                                      (fixture.sources / "brimforge.ini").string(), "-out", fixture.baseArchive.string()}});
    if (built.signalled || built.exitCode != 0) throw std::runtime_error("the fixture archive was not built: " + describe(built));
    return fixture;
}

fs::path Writer::targetOf(Kind kind, const fs::path& point) {
    return point / (kind == Kind::archive ? kArchiveName : kOutputName);
}

// Emptying the folder first keeps leftovers of an earlier point from being blamed on this run. A
// folder writer finds no output folder, while an archive writer finds a copy of the base archive,
// so the shared original stays unchanged.
Command Writer::prepare(const Fixture& fixture, const fs::path& point) const {
    fs::remove_all(point);
    fs::create_directories(point);
    // This holds for brimforge too: it builds a whole archive, but over an old one that must
    // survive a kill.
    if (kind_ == Kind::archive) fs::copy_file(fixture.baseArchive, targetOf(kind_, point));
    return command_(point);
}

// Unlike prepare it leaves the folder as it is, because the point is to run over what the kill
// left. Folder writers get -f here and not in their first run.
Command Writer::rerun(const fs::path& point) const {
    Command command = command_(point);
    command.arguments.insert(command.arguments.end(), rerunExtra_.begin(), rerunExtra_.end());
    return command;
}

// Expects the point folder right after an uninterrupted run, before another prepare empties it.
void Writer::recordReference(const fs::path& point) {
    if (kind_ == Kind::archive) {
        referenceArchive_ = readAll(targetOf(kind_, point));
        return;
    }
    referenceFiles_ = stateOf(targetOf(kind_, point)).files;
    // The list and the settings of unpack carry the time they were written.
    for (const char* untimed : {"list.txt", "brimforge.ini"}) {
        // A file without a time is compared by its bytes alone. The names are looked up because
        // only some folder writers produce them.
        if (const auto file = referenceFiles_.find(untimed); file != referenceFiles_.end()) file->second.time.reset();
    }
}

Writer::Verdict Writer::check(const Fixture& fixture, const fs::path& point) const {
    return kind_ == Kind::archive ? checkArchive(fixture, point, false) : checkFolder(point, false);
}

std::vector<std::string> Writer::checkStopped(const Fixture& fixture, const fs::path& point) const {
    return (kind_ == Kind::archive ? checkArchive(fixture, point, true) : checkFolder(point, true)).violations;
}

// Accepts the old archive or the new one in full. With stopped set nothing may lie beside it and
// no second run follows; otherwise one temporary file is allowed.
Writer::Verdict Writer::checkArchive(const Fixture& fixture, const fs::path& point, bool stopped) const {
    Verdict verdict;
    std::vector<std::string>& violations = verdict.violations;
    const fs::path target = targetOf(kind_, point);
    const std::string old = readAll(fixture.baseArchive);
    const auto others = [&] {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(point)) {
            if (item.path() != target) names.push_back(fileName(item.path()));
        }
        return names;
    };
    // Listed before the second run, which may change the folder.
    const std::vector<std::string> left = others();
    const bool temporaryAllowed = !stopped;
    for (const std::string& name : left) {
        // With two or more files beside the archive each one is reported, even if each is named
        // like a temporary. The name must also begin with a.pak and a dot, which ties it to this
        // archive.
        if (!temporaryAllowed || left.size() > 1 || !std::regex_match(name, kTemporaryFile) ||
            !name.starts_with(std::string(kArchiveName) + ".")) {
            violations.push_back("beside the archive: " + name);
        }
    }
    const std::string beside = left.empty() ? "" : " + temporary";
    if (!fs::exists(target)) {
        verdict.left = "no archive" + beside;
        violations.push_back("the archive is gone");
        return verdict;
    }
    const std::string now = readAll(target);
    verdict.left = (now == referenceArchive_ ? "new" : now == old ? "old" : "other") + beside;
    // A new archive is not run over again: a repeated delete, for one, would look for an entry
    // that is already gone.
    if (now == referenceArchive_) return verdict;
    if (now != old) {
        violations.push_back("the archive is neither the old one nor the new one (" + std::to_string(now.size()) + " bytes)");
        return verdict;
    }
    // A stopped writer may leave the old archive, as long as nothing lies beside it.
    if (stopped) return verdict;
    const ChildEnd again = runToEnd(rerun(point));
    if (again.signalled || again.exitCode != 0) violations.push_back("the same command again failed: " + describe(again));
    if (readAll(target) != referenceArchive_) violations.push_back("the same command again did not write the new archive");
    // Compared with the names from before the second run, so the temporary left by the kill does
    // not count as a new one.
    if (others() != left) violations.push_back("the same command again left another file beside the archive");
    return verdict;
}

// Judges the files that are there. A missing one is no violation at first, since the kill may have
// come before it was written, but after the second run the folder must be complete.
Writer::Verdict Writer::checkFolder(const fs::path& point, bool stopped) const {
    Verdict verdict;
    std::vector<std::string>& violations = verdict.violations;
    const fs::path out = targetOf(kind_, point);
    const FolderState state = stateOf(out);
    // Only the number of files decides this label; their names and bytes are compared below.
    verdict.left = state.files.empty() ? "nothing"
                   : state.files.size() == referenceFiles_.size() ? "every file" : "some files";
    if (!state.staging.empty()) verdict.left += " + staging";
    for (const auto& [name, file] : state.files) {
        const auto expected = referenceFiles_.find(name);
        if (expected == referenceFiles_.end()) {
            violations.push_back(name + " is no file of a complete run");
        } else if (expected->second.bytes != file.bytes) {
            violations.push_back(name + " holds " + std::to_string(file.bytes.size()) + " bytes, not its " +
                                 std::to_string(expected->second.bytes.size()));
        } else if (expected->second.time && expected->second.time != file.time) {
            // Cannot happen for list.txt and brimforge.ini, whose reference times were cleared.
            violations.push_back(name + " does not carry its entry's time");
        }
    }
    for (const std::string& name : state.strange) violations.push_back("unexpected in the folder: " + name);
    for (const std::string& name : state.staging) {
        // A kill may leave a staging folder and a stop may not, but its contents are checked in
        // both cases.
        if (stopped) violations.push_back("a stopped run left " + name);
        for (std::string& violation : stagingViolations(out / name)) violations.push_back(std::move(violation));
    }
    if (stopped) return verdict;
    // Must come after the first state was judged, because this run removes or completes what the
    // kill left.
    const ChildEnd again = runToEnd(rerun(point));
    if (again.signalled || again.exitCode != 0) violations.push_back("the same command again failed: " + describe(again));
    const FolderState after = stateOf(out);
    for (const std::string& name : after.staging) violations.push_back("the same command again left " + name);
    if (after.files != referenceFiles_) {
        // A file read from disk has a time, while list.txt and brimforge.ini have none in the
        // reference. Clearing those times in a copy leaves only real differences to report.
        auto timed = after.files;
        for (auto& [name, file] : timed) {
            // A name unknown to the reference keeps its time; it makes the folders differ in
            // either case.
            if (const auto expected = referenceFiles_.find(name); expected != referenceFiles_.end() && !expected->second.time) {
                file.time.reset();
            }
        }
        if (timed != referenceFiles_) violations.push_back("the same command again did not leave what a complete run leaves");
    }
    return verdict;
}

// The position in this list goes into the delays the harness draws. A writer inserted before
// others therefore moves their kill points for the same seed.
std::vector<Writer> allWriters(const Fixture& fixture) {
    const std::string lumbra = fixture.lumbra.string();
    const std::string plugins = fixture.plugins.string();
    const std::string archive = fixture.baseArchive.string();
    // The inner function is kept in the Writer and runs after this one has returned, so it
    // captures by value; references to the local strings would dangle.
    const auto edit = [=](std::vector<std::string> operands) {
        return [=](const fs::path& point) {
            // The first operand is the verb and the others follow the archive: replace gives
            // lumbra replace --plugins DIR a.pak f0100.txt and the new file's path.
            Command command{{lumbra, operands.front(), "--plugins", plugins, (point / kArchiveName).string()}};
            command.arguments.insert(command.arguments.end(), operands.begin() + 1, operands.end());
            return command;
        };
    };
    const auto into = [=](const std::string& verb, bool sync) {
        return [=](const fs::path& point) {
            // Reads the shared base archive directly, without a copy, and gives only the output
            // folder a place in the point folder.
            Command command{{lumbra, verb, "--plugins", plugins, archive, "-o", (point / kOutputName).string()}};
            if (!sync) command.arguments.push_back("--no-sync");
            return command;
        };
    };
    const std::string brimforge = fixture.brimforge.string();
    const std::string list = (fixture.sources / "list-reordered.txt").string();
    const std::string settings = (fixture.sources / "brimforge.ini").string();
    using Kind = Writer::Kind;
    // The harness matches --writer against these names and also uses them as folder names, so they
    // must be unique and fit for a path.
    return {
        Writer("brimforge", Kind::archive,
               [=](const fs::path& point) {
                   return Command{{brimforge, "-list", list, "-ini", settings, "-out", (point / kArchiveName).string()}};
               }),
        Writer("extract", Kind::folder, into("extract", true), {"-f"}),
        Writer("extract-no-sync", Kind::folder, into("extract", false), {"-f"}),
        Writer("unpack", Kind::folder, into("unpack", true), {"-f"}),
        Writer("unpack-no-sync", Kind::folder, into("unpack", false), {"-f"}),
        Writer("add", Kind::archive, edit({"add", fixture.newFile.string()})),
        Writer("replace", Kind::archive, edit({"replace", kEditedEntry, fixture.newFile.string()})),
        Writer("delete", Kind::archive, edit({"delete", kEditedEntry})),
        Writer("rename", Kind::archive, edit({"rename", kEditedEntry, "moved.txt"})),
    };
}

}  // namespace lumbra::crash
