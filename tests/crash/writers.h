// The writers the kill and signal tests run, each on a fresh folder of its own, and what each
// may leave behind when it is ended part way.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/crash/child_run.h"

namespace lumbra::crash {

namespace fs = std::filesystem;

// What every writer works from: made once, read by every run.
struct Fixture {
    fs::path lumbra;
    fs::path brimforge;
    fs::path plugins;
    fs::path sources;      // the files packed, the list files and the settings
    fs::path baseArchive;  // the archive that extract and unpack read and the edits change
    fs::path newFile;      // the file that add appends and replace puts in place
};

// Makes the source files and the base archive under root (through brimforge itself).
Fixture makeFixture(const fs::path& root, const fs::path& binaries, size_t entries);

// A file as a writer leaves it: its bytes, and its last-write time when the writer sets it.
struct FileState {
    std::string bytes;
    std::optional<fs::file_time_type> time;
    bool operator==(const FileState&) const = default;
};

class Writer {
public:
    enum class Kind {
        archive,  // writes one archive over an existing one
        folder,   // writes files into an output folder
    };

    Writer(std::string name, Kind kind, std::function<Command(const fs::path& point)> command,
           std::vector<std::string> rerunExtra = {})
        : name_(std::move(name)), kind_(kind), command_(std::move(command)), rerunExtra_(std::move(rerunExtra)) {}

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }

    // Lays out a fresh folder for one run (an archive writer's target holds the base archive)
    // and gives the command that writes there.
    Command prepare(const Fixture& fixture, const fs::path& point) const;
    // The same command again, as a user runs it after an interrupted run (-f where needed).
    Command rerun(const fs::path& point) const;

    // What a complete uninterrupted run leaves, recorded once from a run of its own.
    void recordReference(const fs::path& point);

    // What a run that was ended part way (or that finished) left, before the command ran again.
    struct Verdict {
        // "old", "new", "old + temporary" ... for an archive; "nothing", "some files",
        // "every file", each "+ staging" where a staging folder was left, for a folder.
        std::string left;
        // The violations of the writer's promise, each a sentence; empty when it was kept.
        std::vector<std::string> violations;
    };
    // Runs the command again where the promise says that it then succeeds.
    Verdict check(const Fixture& fixture, const fs::path& point) const;
    // After a run a stop signal ended: nothing but complete files under their names, no
    // staging and no temporary, an archive as it was. Violations as for check().
    std::vector<std::string> checkStopped(const Fixture& fixture, const fs::path& point) const;

    // The target of an archive writer, the output folder of a folder writer.
    static fs::path targetOf(Kind kind, const fs::path& point);

private:
    Verdict checkArchive(const Fixture& fixture, const fs::path& point, bool stopped) const;
    Verdict checkFolder(const fs::path& point, bool stopped) const;

    std::string name_;
    Kind kind_;
    std::function<Command(const fs::path& point)> command_;
    std::vector<std::string> rerunExtra_;
    std::string referenceArchive_;
    std::map<std::string, FileState> referenceFiles_;
};

// Every writer: brimforge -list over an existing archive, extract and unpack synced and with
// --no-sync, add, replace, delete and rename.
std::vector<Writer> allWriters(const Fixture& fixture);

}  // namespace lumbra::crash
