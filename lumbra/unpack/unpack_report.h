// What unpack tells about an archive on standard error, and the exit code that follows from it.
#pragma once

#include <ostream>
#include <string>

#include "lumbra/files/entry_file.h"
#include "lumbra/program/exit_code.h"
#include "lumbra/terminal/progress_bar.h"
#include "reader/archive_entry.h"

namespace lumbra::cli {

class UnpackReport {
public:
    // archiveName: as the user gave it. Each message first clears progress.
    UnpackReport(std::string archiveName, std::ostream& err, ProgressBar& progress)
        : archiveName_(std::move(archiveName)), err_(err), progress_(progress) {}

    // Something worth knowing about an entry that still comes back exactly.
    void note(const archive::ArchiveEntry& entry, const std::string& what);
    // Why an entry cannot come back exactly: kExitFaults.
    void problem(const archive::ArchiveEntry& entry, const std::string& why);
    // Why the archive as a whole cannot come back exactly: kExitFaults.
    void archiveProblem(const std::string& why);
    // A file that was not written: kExitError.
    void failure(EntryFileWrite outcome, const std::u16string& path);

    ExitCode result() const { return result_; }

private:
    void say(const archive::ArchiveEntry& entry, const std::string& what);

    std::string archiveName_;
    std::ostream& err_;
    ProgressBar& progress_;
    ExitCode result_ = kExitSound;
};

}  // namespace lumbra::cli
