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
    // folder: where the files go, with a trailing separator. Every entry of the archive must
    // decode through the loaded plug-ins wherever one decodes its type.
    Unpacking(const UnpackRequest& request, OpenedArchive& archive, const PluginSession& plugins,
              std::u16string folder, std::ostream& err);

    // Throws archive::ReadError when the archive cannot be read.
    void run();

    ExitCode result() const { return report_.result(); }

private:
    // Whether the tool will read a file's time back, so that it must be the stored one.
    enum class TimeCheck { none, kept };
    // What is needed of a file once its outcome is known.
    struct UnpackedFile {
        const archive::ArchiveEntry* entry;
        std::u16string path;
        TimeCheck check;
    };

    void unpack(const archive::ArchiveEntry& entry);
    void write(const archive::ArchiveEntry& entry, const std::u16string& fileName,
               std::span<const std::byte> bytes, TimeCheck check);
    void nameWrittenFiles();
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
};

}  // namespace lumbra::cli
