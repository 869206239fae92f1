/*
 * Turns what unpacking finds into lines on err and one exit code. Every message clears the
 * progress bar before it writes. The code starts at kExitSound and is combined through worse()
 * with each problem or failure, not assigned, so what came earlier still counts; notes leave it
 * alone.
 */
#include "lumbra/unpack/unpack_report.h"

#include "common/terminal_text.h"
#include "lumbra/entries/entry_names.h"
#include "reader/archive_reader.h"

namespace lumbra::cli {

void UnpackReport::note(const archive::ArchiveEntry& entry, const std::string& what) {
    say(entry, what);
}

void UnpackReport::problem(const archive::ArchiveEntry& entry, const std::string& why) {
    say(entry, "cannot come back exactly: " + why);
    result_ = worse(result_, kExitFaults);
}

void UnpackReport::archiveProblem(const std::string& why) {
    progress_.clear();
    err_ << "lumbra: " << terminalText(archiveName_) << ": cannot come back exactly: " << why << '\n';
    result_ = worse(result_, kExitFaults);
}

void UnpackReport::failure(EntryFileWrite outcome, const std::u16string& path) {
    progress_.clear();
    const std::string name = terminalText(path);
    // The last branch takes every other outcome, so callers pass only real failures: timeNotSet,
    // say, would read as a failed write.
    err_ << "lumbra: "
         << (outcome == EntryFileWrite::targetExists     ? "a file exists at " + name + " (-f replaces it)"
             : outcome == EntryFileWrite::nameNotDurable ? "the file system failed to make the name of " + name + " durable"
                                                         : "writing " + name + " failed")
         << '\n';
    result_ = worse(result_, kExitError);
}

void UnpackReport::say(const archive::ArchiveEntry& entry, const std::string& what) {
    progress_.clear();
    err_ << "lumbra: " << terminalText(archiveName_) << ": " << archive::entryNumber(entry.index)
         << " \"" << terminalName(entry) << "\": " << what << '\n';
}

}  // namespace lumbra::cli
