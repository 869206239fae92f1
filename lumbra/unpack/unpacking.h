// Unpacking a checked archive into a folder: each entry as a file with its time, and the list
// and settings with which the packing tool makes the archive again.
#pragma once

#include <string>
#include <vector>

#include "lumbra/commands/archive_report.h"
#include "lumbra/files/tagged_file_batch.h"
#include "lumbra/plugin.h"
#include "lumbra/terminal/progress_bar.h"
#include "lumbra/unpack/rebuild_files.h"
#include "lumbra/unpack/record_check.h"
#include "lumbra/unpack/unpack_command.h"
#include "lumbra/unpack/unpack_names.h"
#include "lumbra/unpack/unpack_report.h"

namespace lumbra::cli {

class PluginSession;

class Unpacking {
public:
    // folder: where the files go, with a trailing separator; stagingFolder: where they wait for
    // their names. Every entry of the archive must decode through the loaded plug-ins wherever
    // one decodes its type.
    Unpacking(const UnpackRequest& request, OpenedArchive& archive, const PluginSession& plugins,
              std::u16string folder, std::u16string stagingFolder, std::ostream& err);

    // Throws archive::ReadError when the archive cannot be read. Ends at the next entry when
    // the request's stop signal has come, with the files that wait for their names removed.
    void run();

    ExitCode result() const { return report_.result(); }
    // The stop signal that ended the run, 0 when none did; the entries whose files have their
    // names by then.
    int stoppedBy() const { return stoppedBy_; }
    size_t unpacked() const { return unpacked_; }

private:
    // Whether the tool will read a file's time back, so that it must be the stored one.
    enum class TimeCheck { none, kept };
    // What a file is to the folder: an entry's own file (the one the list names), the decoded
    // contents beside it, or a file of the rebuild (the list, the settings).
    enum class FileRole { entrys, beside, rebuild };
    // What is needed of a file once its outcome is known.
    struct UnpackedFile {
        const archive::ArchiveEntry* entry;
        std::u16string path;
        TimeCheck check;
        FileRole role;
    };

    void unpack(const archive::ArchiveEntry& entry);
    void write(const archive::ArchiveEntry& entry, const std::u16string& fileName,
               std::span<const std::byte> bytes, TimeCheck check, FileRole role = FileRole::entrys);
    void nameWrittenFiles();
    // Whether the stop signal has come; notes it.
    bool stopping();
    void checkTime(const archive::ArchiveEntry& entry, const std::u16string& path);
    void checkHeader();
    void writeRebuildFiles();
    std::string absolutePluginDirectory() const;
    void writeText(const char16_t* fileName, const std::string& text);

    const UnpackRequest& request_;
    OpenedArchive& archive_;
    std::vector<LBMP_EncodePair> encodePairs_;
    std::u16string folder_;
    ProgressBar progress_;
    UnpackReport report_;
    UnpackNames names_{kRebuildListName, kRebuildSettingsName};
    RecordCheck records_;
    TaggedFileBatch<UnpackedFile> files_;
    std::vector<RebuildLine> lines_;
    int stoppedBy_ = 0;
    size_t unpacked_ = 0;
};

}  // namespace lumbra::cli
