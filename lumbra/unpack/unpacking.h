// Unpacking a checked archive into a folder: each entry as a file with its time, and the list
// and settings with which the packing tool makes the archive again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoder.h"
#include "lumbra/files/tagged_file_batch.h"
#include "lumbra/plugin.h"
#include "lumbra/terminal/progress_bar.h"
#include "lumbra/unpack/entry_restoration.h"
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

    // What the decoding threads leave for an entry's turn.
    struct Restored {
        RestoredEntry restoration;
        std::optional<StagedEntryFile> file;  // the entry's own file, when written already
    };

    // On a decoding thread: the level search, and the entry's file where its name is known.
    void restore(const archive::ArchiveEntry& entry, const DecodedEntry& decoded, archive::ByteBuffer& scratch);
    // In table order, on the calling thread: what is said of the entry, its files and its line.
    void unpack(const archive::ArchiveEntry& entry, const DecodedEntry& decoded);
    void write(const archive::ArchiveEntry& entry, const std::u16string& fileName,
               std::span<const std::byte> bytes, TimeCheck check, FileRole role = FileRole::entrys,
               std::optional<StagedEntryFile> staged = std::nullopt);
    void nameWrittenFiles();
    // Ends the run without naming anything more; counts the entries' files named by then.
    void abandonWrittenFiles();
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
    // Every entry's file name chosen before the decoding, by entry index; empty where the
    // names must wait for the level search, entry by entry.
    std::vector<UnpackNames::Choice> chosenNames_;
    std::vector<std::optional<Restored>> restored_;  // by entry index, from restore() to unpack()
    RecordCheck records_;
    TaggedFileBatch<UnpackedFile> files_;
    std::vector<RebuildLine> lines_;
    int stoppedBy_ = 0;
    size_t unpacked_ = 0;
};

}  // namespace lumbra::cli
