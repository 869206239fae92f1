/*
 * Writes the messages about an archive to the error stream and gathers the exit code. Notes leave
 * the code alone; problems and failures put theirs through worse(), so an earlier result is
 * weighed in and not just overwritten.
 */
#include "lumbra/unpack/unpack_report.h"

#include "lumbra/entries/entry_names.h"
#include "platform/utf16.h"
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
    // The progress bar shares this stream, so it is cleared before the message is printed.
    progress_.clear();
    err_ << "lumbra: " << archiveName_ << ": cannot come back exactly: " << why << '\n';
    result_ = worse(result_, kExitFaults);
}

void UnpackReport::failure(EntryFileWrite outcome, const std::u16string& path) {
    progress_.clear();
    err_ << "lumbra: "
         << (outcome == EntryFileWrite::targetExists
                 ? "a file exists at " + platform::utf16ToUtf8(path) + " (-f replaces it)"
                 : "writing " + platform::utf16ToUtf8(path) + " failed")
         << '\n';
    result_ = worse(result_, kExitError);
}

void UnpackReport::say(const archive::ArchiveEntry& entry, const std::string& what) {
    progress_.clear();
    err_ << "lumbra: " << archiveName_ << ": " << archive::entryNumber(entry.index) << " \""
         << displayName(entry) << "\": " << what << '\n';
}

}  // namespace lumbra::cli
