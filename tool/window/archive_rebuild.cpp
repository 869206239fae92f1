#include "tool/window/archive_rebuild.h"

#include <filesystem>
#include <span>
#include <system_error>
#include <variant>
#include <vector>

#include "edit/archive_writer.h"
#include "reader/archive_reader.h"
#include "lumbra/entries/entry_decoder.h"
#include "lumbra/manager.h"
#include "platform/directory_creation.h"
#include "platform/path_resolution.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"
#include "tool/build/entry_names.h"
#include "tool/messages/messages.h"
#include "tool/window/opened_source.h"

namespace brimforge {
namespace {

namespace archive = lumbra::archive;
namespace edit = lumbra::edit;
namespace platform = lumbra::platform;
using edit::EditFailure;
using edit::EditFailureKind;

// The level that a row without one (its stored bytes came from another encoder) is encoded
// with once it changes: the highest the plug-ins declare for the type, as `lumbra replace`
// takes when no level reproduces an entry. 0 when they declare none; the build then says
// that no plug-in encodes the type.
int32_t levelForPreEncoded(int32_t encodeType) {
    const LBMP_EncodePair* table = nullptr;
    uint32_t count = 0;
    if (LBA_GetSupportedEncodeType(LBA_ANY_PLUGIN, &table, &count) == 0 || table == nullptr) return 0;
    std::optional<int32_t> highest;
    for (const LBMP_EncodePair& pair : std::span(table, count)) {
        // The optional marks "none found yet", so a declared level below 0 would still be taken;
        // starting from 0 would lose it. Levels 1, 9 and 5 for the type give 9.
        if (pair.encodeType == encodeType && (!highest || pair.level > *highest)) highest = pair.level;
    }
    return highest.value_or(0);
}

// The decoded contents of entries whose type or level changed, as files the edit core encodes
// like any other; the folder lies beside the output and goes with everything in it.
class DecodedEntryFolder {
public:
    // Only the name is composed here. The folder is made by the first Write, so a build that
    // decodes nothing creates none.
    explicit DecodedEntryFolder(std::u16string_view outputPath)
        : path_(std::u16string(outputPath) +
                platform::utf8ToUtf16(platform::temporaryFileSuffix() + ".d")) {}
    // A copy's destructor would delete the folder while the other object still hands out paths
    // into it.
    DecodedEntryFolder(const DecodedEntryFolder&) = delete;
    DecodedEntryFolder& operator=(const DecodedEntryFolder&) = delete;
    ~DecodedEntryFolder() {
        // Without this check, a folder that Write never made could be removed under the same name.
        if (!created_) return;
        std::error_code ignored;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program; a folder that cannot be deleted is left behind.
        std::filesystem::remove_all(std::filesystem::path(path_), ignored);
    }

    // The file's path, or nullopt when it could not be written whole with its time.
    std::optional<std::u16string> Write(uint32_t index, std::span<const std::byte> bytes,
                                        uint64_t lastWriteTime) {
        if (!created_) {
            // A result that tests true is an error here, so created_ stays false and the next
            // Write tries again.
            if (platform::createDirectories(path_)) return std::nullopt;
            created_ = true;
        }
        // The entry's index serves as the file name: it is unique within the archive, whereas
        // names could repeat or hold characters that a path cannot.
        std::u16string path = path_ + platform::kPreferredSeparator + platform::utf8ToUtf16(std::to_string(index));
        auto file = platform::ReplacingFile::create(path);
        // The steps stop at the first one that fails. The time is set after the bytes, because
        // writing would change it again, and commit comes last, so a path is returned only for a
        // finished file. Waiting for the disk would gain nothing for a file that is deleted after
        // the build.
        if (!file || !file->write(bytes) || !file->setLastWriteTime(lastWriteTime) ||
            !file->finishWriting(platform::ReplacingFile::Durability::notAwaited) || !file->commit()) {
            return std::nullopt;
        }
        return path;
    }

private:
    std::u16string path_;
    bool created_ = false;
};

// Both lists grow together, one element per row in row order; readBack relies on this when it
// pairs levels with the entries of the new archive.
struct RowPlan {
    edit::EditPlan plan;
    std::vector<std::optional<int32_t>> levels;  // each entry's level, as the list shows it next
};

// An entry whose type or level changed: its contents, decoded from the opened archive.
std::variant<std::u16string, EditFailureKind> writeDecoded(ReopenedSource& source,
                                                           const archive::ArchiveEntry& entry,
                                                           DecodedEntryFolder& folder) {
    // The kind of failure tells which side broke: a read error points at the opened archive's
    // file, a failed decode at its contents, and a failed Write at the temporary folder.
    try {
        const lumbra::cli::DecodedEntry contents =
            lumbra::cli::decodeEntry(entry, archive::readStoredBytes(source.source, entry));
        if (!contents.ok()) return EditFailureKind::sourceDamaged;
        auto path = folder.Write(entry.index, contents.bytes, entry.lastWriteTime);
        if (!path) return EditFailureKind::writeFailed;
        return std::move(*path);
    } catch (const archive::ReadError&) {
        return EditFailureKind::sourceUnreadable;
    }
}

std::variant<RowPlan, EditFailure> planRows(const FileListGrid& grid, const ArchiveContents& opened,
                                            ReopenedSource& source, DecodedEntryFolder& decoded) {
    RowPlan result;
    const int32_t lastRow = grid.RowCount() - 1;
    // Row 0 holds no entry, so grid rows count from 1 and plan positions from 0: with a RowCount
    // of 4, rows 1 to 3 become positions 0 to 2. With a RowCount of 1 the plan stays empty.
    for (int32_t row = 1; row <= lastRow; ++row) {
        const auto position = static_cast<uint32_t>(row - 1);
        const FileListGrid::Row& cells = grid.RowAt(row);
        const RowOrigin& origin = grid.Origin(row);
        if (origin.CopiedAsItIs()) {
            const archive::ArchiveEntry& entry = source.index.entries.at(*origin.archiveEntry);
            // Name and extension are taken from the archive's own bytes, not from the cells, so
            // they do not pass through a conversion to UTF-16 and back. The level is the one found
            // when the archive was opened, and may be missing.
            result.plan.entries.push_back(
                {std::string(entry.name()), std::string(entry.extension()), edit::CopiedEntry{entry.index}});
            result.levels.push_back(opened.entries.at(entry.index).level);
            continue;
        }
        int32_t encodeType = NameToEncodeType(cells[kColumnEncode]);
        // A type without a name of its own ("Unknown") keeps the entry's.
        if (encodeType < 0 && origin.archiveEntry) {
            encodeType = opened.entries.at(*origin.archiveEntry).encodeType;
        }
        const std::u16string& levelCell = cells[kColumnCompressionLevel];
        // The level chosen for a pre-encoded row goes into result.levels too, so after the build
        // the row shows a number.
        const int32_t level = levelCell == text::kLevelPreEncoded
                                  ? levelForPreEncoded(encodeType)
                                  : TextToCompressionLevel(platform::utf16ToUtf8(levelCell));
        std::u16string path = cells[kColumnFileFullPath];
        // A row with a path is encoded from that file, even if it began as an archive entry. An
        // empty path means that the contents exist only in the opened archive and must be decoded
        // first.
        if (path.empty() && origin.archiveEntry) {
            const archive::ArchiveEntry& entry = source.index.entries.at(*origin.archiveEntry);
            auto written = writeDecoded(source, entry, decoded);
            if (auto* failure = std::get_if<EditFailureKind>(&written)) {
                // A failed write concerns the temporary file, so the archive's path is left out;
                // the other failures concern the opened archive and name it.
                return EditFailure{*failure, position,
                                   *failure == EditFailureKind::writeFailed ? u"" : opened.path};
            }
            path = std::move(std::get<std::u16string>(written));
        }
        const auto name = platform::toArchiveCodePage(cells[kColumnName]);
        const auto ext = platform::toArchiveCodePage(cells[kColumnExt]);
        // The rows' names passed the 21+3 rule in this code page when they were added.
        if (!name || !ext) return EditFailure{EditFailureKind::packerFailed, position, path};
        result.plan.entries.push_back({*name, *ext, edit::FileEntry{path, encodeType, level, false}});
        result.levels.push_back(level);
    }
    return result;
}

// Lists the new archive without decoding it, since the levels are known from the plan. nullopt
// means that the file could not be read back as expected; the build itself still counts as done.
std::optional<ArchiveContents> readBack(std::u16string_view path,
                                        const std::vector<std::optional<int32_t>>& levels) {
    // Taken before the index is read, so that a later comparison also notices a change made during
    // the reading.
    const auto stamp = edit::identityOf(path);
    auto source = archive::FileSource::open(path);
    if (!stamp || !source) return std::nullopt;
    try {
        const archive::ArchiveIndex index = archive::readArchive(*source);
        // The equal counts make levels[entry.index] below a valid access. Unlike opening, this
        // accepts no header byte faults, because a build writes those bytes itself.
        if (!index.sound() || index.entries.size() != levels.size()) return std::nullopt;
        ArchiveContents contents{std::u16string(path), *stamp, {}};
        for (const archive::ArchiveEntry& entry : index.entries) {
            contents.entries.push_back({entry.index, platform::fromArchiveCodePage(entry.name()),
                                        platform::fromArchiveCodePage(entry.extension()),
                                        entry.encodeType, levels[entry.index], entry.decodedSize,
                                        entry.storedSize, entry.lastWriteTime});
        }
        return contents;
    } catch (const archive::ReadError&) {
        return std::nullopt;
    }
}

}  // namespace

RebuildOutcome RebuildArchive(const FileListGrid& grid, const ArchiveContents& opened,
                              std::u16string_view outputPath) {
    const std::u16string output = platform::absolutePath(outputPath);
    auto reopened = ReopenSource(opened, edit::ArchiveReading::held);
    if (auto* failure = std::get_if<EditFailure>(&reopened)) return {std::move(*failure), {}};
    ReopenedSource& source = std::get<ReopenedSource>(reopened);
    DecodedEntryFolder decoded(output);
    auto planned = planRows(grid, opened, source, decoded);
    if (auto* failure = std::get_if<EditFailure>(&planned)) return {std::move(*failure), {}};
    const RowPlan& rows = std::get<RowPlan>(planned);
    const edit::SourceArchive borrowed{opened.path, source.source, source.index, opened.stamp};
    if (auto failure = edit::writeEditedArchive(rows.plan, &borrowed, output)) {
        return {std::move(failure), {}};
    }
    return {std::nullopt, readBack(output, rows.levels)};
}

std::u16string RebuildFailureText(const EditFailure& failure) {
    switch (failure.kind) {
        case EditFailureKind::sourceChanged:
        case EditFailureKind::sourceDamaged: return std::u16string(text::kArchiveChangedSinceOpened);
        case EditFailureKind::sourceUnreadable:
        case EditFailureKind::fileUnreadable:
        case EditFailureKind::fileTooLarge: return text::fileFailure(failure.path, text::kFileOpenFailed);
        case EditFailureKind::fileTimeUnknown:
            return text::fileFailure(failure.path, text::kLastWriteTimeFailed);
        case EditFailureKind::unsupportedEncoding: return std::u16string(text::kUnsupportedEncodeType);
        case EditFailureKind::maximumLengthFailed: return std::u16string(text::kMaximumEncodedLengthFailed);
        case EditFailureKind::encodeFailed: return std::u16string(text::kEncodeFailed);
        case EditFailureKind::decodedLengthFailed: return std::u16string(text::kDecodedLengthFailed);
        case EditFailureKind::outOfMemory: return std::u16string(text::kMemoryAllocationFailed);
        case EditFailureKind::archiveTooLarge: return std::u16string(text::kArchiveTooLarge);
        case EditFailureKind::packerFailed: return std::u16string(text::kPackingInfoFailed);
        case EditFailureKind::stopped: return std::u16string(text::kBuildCancelledByUser);
        case EditFailureKind::writeFailed: break;
    }
    return std::u16string(text::kWriteFailed);
}

}  // namespace brimforge
