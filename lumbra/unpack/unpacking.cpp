#include "lumbra/unpack/unpacking.h"

#include "common/terminal_text.h"
#include "lumbra/entries/entry_decoding.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/terminal/encode_type_name.h"
#include "lumbra/terminal/file_time_text.h"
#include "platform/file_status.h"
#include "platform/path_resolution.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// Whether the file is under its name.
bool named(EntryFileWrite outcome) {
    return outcome == EntryFileWrite::written || outcome == EntryFileWrite::timeNotSet ||
           outcome == EntryFileWrite::temporaryLeft || outcome == EntryFileWrite::nameNotDurable;
}

std::span<const std::byte> asBytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

}  // namespace

using archive::ArchiveEntry;

Unpacking::Unpacking(const UnpackRequest& request, OpenedArchive& archive,
                     const PluginSession& plugins, std::u16string folder,
                     std::u16string stagingFolder, std::ostream& err)
    : request_(request),
      archive_(archive),
      encodePairs_(plugins.allEncodePairs()),
      folder_(std::move(folder)),
      progress_(err, ProgressBar::wanted(archive.source.size())),
      report_(archive.name, err, progress_),
      files_(folder_, request.force,
             request.sync ? EntryFileBatch::Sync::beforeNaming : EntryFileBatch::Sync::none,
             std::move(stagingFolder)) {}

bool Unpacking::stopping() {
    if (stoppedBy_ == 0) stoppedBy_ = request_.stopSignal();
    return stoppedBy_ != 0;
}

void Unpacking::run() {
    const auto& entries = archive_.index.entries;
    if (auto chosen = names_.forEveryEntry(entries, kDecodedSuffix)) chosenNames_ = std::move(*chosen);
    restored_.resize(entries.size());
    stoppedBy_ = decodeEntries(
        archive_, [](const ArchiveEntry&) { return true; },
        [&](const ArchiveEntry& entry, const DecodedEntry& decoded) {
            unpack(entry, decoded);
            if (files_.full()) nameWrittenFiles();
        },
        progress_,
        {.threads = request_.threads,
         .progressLabel = "unpacking",
         .stopSignal = request_.stopSignal,
         .afterDecoding = {.step = [&](const ArchiveEntry& entry, const DecodedEntry& decoded,
                                       archive::ByteBuffer& scratch) { restore(entry, decoded, scratch); },
                           .keepsStoredBytes = true,
                           .scratchSize = [&](const ArchiveEntry& entry) {
                               return restorationScratchSize(entry, encodePairs_);
                           }}});
    // The files of the batch under way wait under temporary names, which the batch removes.
    if (stopping()) {
        abandonWrittenFiles();
        progress_.clear();
        return;
    }
    nameWrittenFiles();
    progress_.clear();
    if (stopping()) return;
    checkHeader();
    writeRebuildFiles();
    nameWrittenFiles();
}

// Each call touches its entry's slot only, and the names chosen before the decoding, which
// stay as they are while it runs.
void Unpacking::restore(const ArchiveEntry& entry, const DecodedEntry& decoded, archive::ByteBuffer& scratch) {
    Restored& restored =
        restored_[entry.index].emplace(Restored{restoreEntry(entry, decoded, encodePairs_, scratch), std::nullopt});
    if (restored.restoration.how == Restoration::reproduced && !chosenNames_.empty()) {
        restored.file.emplace(files_.stage(folder_ + chosenNames_[entry.index].fileName, decoded.bytes, entry.lastWriteTime));
    }
}

void Unpacking::unpack(const ArchiveEntry& entry, const DecodedEntry& decoded) {
    const UnpackNames::Choice file = chosenNames_.empty() ? names_.forEntry(entry) : chosenNames_[entry.index];
    if (!file.why.empty()) {
        report_.note(entry, "written as " + terminalText(file.fileName) + ": " + file.why);
    }
    for (const std::string& why : records_.problemsOf(entry)) report_.problem(entry, why);

    Restored restored = std::move(*restored_[entry.index]);
    restored_[entry.index].reset();
    const RestoredEntry& restoration = restored.restoration;
    const std::string type = encodeTypeName(entry.encodeType);
    switch (restoration.how) {
        case Restoration::reproduced:
            write(entry, file.fileName, decoded.bytes, TimeCheck::kept, FileRole::entrys, std::move(restored.file));
            break;
        case Restoration::noDecoder:
            report_.problem(entry, "no loaded plug-in handles encode type " + type +
                                       ": its stored bytes are written as they are, and the "
                                       "packing tool cannot take them");
            write(entry, file.fileName, decoded.stored, TimeCheck::none);
            break;
        case Restoration::noEncoder:
        case Restoration::noReproducingLevel: {
            // Kept as they are, so that the rebuild is still exact; the contents go beside.
            const std::u16string side = names_.beside(entry, file.fileName, kDecodedSuffix);
            write(entry, side, decoded.bytes, TimeCheck::none, FileRole::beside);
            if (restoration.how == Restoration::noEncoder) {
                report_.problem(entry, "no loaded plug-in encodes type " + type +
                                           ", and the packing tool takes no entry of such a type");
            } else {
                report_.note(entry, "no level reproduces its stored " + type +
                                        " data: the list takes them as they are (pre-encoded), and " +
                                        platform::utf16ToUtf8(side) +
                                        ", which the list does not name, holds the contents");
            }
            write(entry, file.fileName, decoded.stored, TimeCheck::kept);
            break;
        }
    }
    lines_.push_back({file.fileName, platform::fromArchiveCodePage(entry.name()),
                      platform::fromArchiveCodePage(entry.extension()), entry.encodeType,
                      restoration.level, restoration.preEncoded()});
}

// The file gets its name, or its failure is said, when the batch is committed.
void Unpacking::write(const ArchiveEntry& entry, const std::u16string& fileName,
                      std::span<const std::byte> bytes, TimeCheck check, FileRole role,
                      std::optional<StagedEntryFile> staged) {
    const std::u16string path = folder_ + fileName;
    UnpackedFile tag{&entry, path, check, role};
    if (staged) {
        files_.add(std::move(tag), std::move(*staged));
    } else {
        files_.add(std::move(tag), path, bytes, entry.lastWriteTime);
    }
}

// Without syncs the files are named as they are written, on the decoding threads too: those
// count.
void Unpacking::abandonWrittenFiles() {
    for (const auto& [file, outcome] : files_.abandon()) {
        if (outcome && file.role == FileRole::entrys && named(*outcome)) ++unpacked_;
    }
    for (std::optional<Restored>& restored : restored_) {
        if (restored && restored->file && restored->file->outcome && named(*restored->file->outcome)) ++unpacked_;
        restored.reset();  // removes the files that wait for their names
    }
}

void Unpacking::nameWrittenFiles() {
    for (const auto& [file, outcome] : files_.commit()) {
        if (named(outcome) && file.role == FileRole::entrys) ++unpacked_;
        if (outcome == EntryFileWrite::targetExists || outcome == EntryFileWrite::failed ||
            outcome == EntryFileWrite::nameNotDurable) {
            report_.failure(outcome, file.path);
        } else if (file.check == TimeCheck::kept) {
            checkTime(*file.entry, file.path);
        }
    }
}

// The tool takes the time as the file system keeps it, so it is read back the same way.
void Unpacking::checkTime(const ArchiveEntry& entry, const std::u16string& path) {
    // The comparison is exact: a file system that keeps times in coarser steps fails it unless the
    // stored time happens to fall on a step.
    if (platform::lastWriteTime(path) != entry.lastWriteTime) {
        report_.problem(entry, "the file system does not keep its last-write time " +
                                   formatLocalTime(entry.lastWriteTime) + " (" +
                                   std::to_string(entry.lastWriteTime) + ") exactly");
    }
}

// Differing header bytes do not stop the command from unpacking, so they are told here as a
// problem of the whole archive.
void Unpacking::checkHeader() {
    if (const archive::ArchiveHeader& header = archive_.index.header;
        archive_.index.foreignHeaderBytes() != 0) {
        report_.archiveProblem("its header has flag byte " + std::to_string(header.flag) +
                               " and kind byte " + std::to_string(header.kind) +
                               ", and the packing tool writes 0 and 3");
    }
    if (archive_.index.entries.empty()) {
        report_.archiveProblem("the archive has no entries, and the packing tool writes none "
                               "from an empty list");
    }
}

// Both names were reserved in names_ before the first entry, so no entry's file can hold them.
void Unpacking::writeRebuildFiles() {
    writeText(kRebuildListName, listFileText(lines_));
    writeText(kRebuildSettingsName,
              settingsFileText(archive_.index.entries.size(), absolutePluginDirectory()));
}

// Absolute, so that the settings work wherever the folder is and whatever the tool takes a
// relative plug-in folder to be relative to; resolved, so that a user reads the folder
// itself rather than the way the program found it (/usr/bin/../lib/...).
std::string Unpacking::absolutePluginDirectory() const {
    const std::u16string given = platform::utf8ToUtf16(request_.pluginDirectory);
    const std::u16string resolved = platform::canonicalPath(given).value_or(platform::absolutePath(given));
    return asDirectoryPrefix(platform::utf16ToUtf8(resolved));
}

// Written in a batch of their own after the entries' files, with the time of writing: the
// tool reads them, it does not pack them.
void Unpacking::writeText(const char16_t* fileName, const std::string& text) {
    const std::u16string path = folder_ + fileName;
    files_.add({nullptr, path, TimeCheck::none, FileRole::rebuild}, path, asBytes(text), std::nullopt);
}

}  // namespace lumbra::cli
