/*
 * Writes rows of the list as files into one folder and gathers the paths written and a reason for
 * each row refused. The archive is reopened at most once, before the first write, so that one
 * which cannot be read again ends the call with a failure and no files. Each row then passes the
 * name rules, the check against names taken earlier in the call, the question about an existing
 * file, the reading of its contents and the write. The first step that fails records a problem,
 * and the loop goes on with the next row.
 */
#include "tool/window/entry_extraction.h"

#include <algorithm>
#include <limits>
#include <set>
#include <variant>

#include "common/path_parts.h"
#include "lumbra/entries/entry_decoder.h"
#include "lumbra/files/entry_file.h"
#include "lumbra/entries/entry_names.h"
#include "platform/file_status.h"
#include "platform/path_resolution.h"
#include "platform/readable_file.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"
#include "tool/messages/messages.h"
#include "tool/window/opened_source.h"

namespace brimforge {
namespace {

namespace archive = lumbra::archive;
namespace cli = lumbra::cli;
namespace platform = lumbra::platform;

struct RowContents {
    archive::ByteBuffer bytes;
    uint64_t lastWriteTime = 0;
};

// The record the row stands for, for the name rules, which read names as the archive stores them.
archive::ArchiveEntry recordOf(const FileListGrid::Row& cells, const ReopenedSource* source,
                               const RowOrigin& origin) {
    // Throws if the origin's position lies beyond the reopened index, and that exception reaches
    // the caller of ExtractRows. Without a reopened source the record is put together from the
    // cells below.
    if (source != nullptr && origin.archiveEntry) return source->index.entries.at(*origin.archiveEntry);
    archive::ArchiveEntry record;
    // Where the conversion gives no value the part is left empty, and the name rules decide about
    // the result.
    const std::string name = platform::toArchiveCodePage(cells[kColumnName]).value_or("");
    const std::string ext = platform::toArchiveCodePage(cells[kColumnExt]).value_or("");
    // Cut to the size of the record's own buffer, so that copy_n cannot run past it. The length
    // counts bytes of the archive's code page, not UTF-16 units.
    record.nameLength = static_cast<uint8_t>(std::min(name.size(), record.nameBytes.size()));
    std::copy_n(name.begin(), record.nameLength, record.nameBytes.begin());
    record.extensionLength = static_cast<uint8_t>(std::min(ext.size(), record.extensionBytes.size()));
    std::copy_n(ext.begin(), record.extensionLength, record.extensionBytes.begin());
    return record;
}

// A row without a path is decoded from the reopened archive; a row with one, a replaced entry
// included, is read from that file. Exceptions become nullopt as well, so that one bad row does
// not end the extraction of the others.
std::optional<RowContents> contentsOf(const FileListGrid::Row& cells, ReopenedSource* source,
                                      const archive::ArchiveEntry& record) {
    const std::u16string& path = cells[kColumnFileFullPath];
    try {
        if (path.empty() && source != nullptr) {
            cli::DecodedEntry decoded =
                cli::decodeEntry(record, archive::readStoredBytes(source->source, record));
            if (!decoded.ok()) return std::nullopt;
            return RowContents{std::move(decoded.bytes), record.lastWriteTime};
        }
        auto file = platform::ReadableFile::open(path);
        const auto time = platform::lastWriteTime(path);
        // No entry holds 4 GiB or more, and a 32-bit program could not hold it either.
        if (!file || !time || file->size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        // The bound above keeps the cast to size_t whole even where size_t has 32 bits.
        RowContents contents{archive::ByteBuffer(static_cast<size_t>(file->size())), *time};
        if (!file->readExactly(contents.bytes)) return std::nullopt;
        return contents;
    } catch (const std::exception&) {
        return std::nullopt;  // unreadable data, or memory that cannot be had for it
    }
}

std::u16string childPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    if (!path.empty() && !lumbra::isPathSeparator(path.back())) path += platform::kPreferredSeparator;
    path += name;
    return path;
}

}  // namespace

ExtractionResult ExtractRows(const FileListGrid& grid, const std::optional<ArchiveContents>& opened,
                             std::span<const int32_t> rows, std::u16string_view folder,
                             const ReplaceQuestion& mayReplace) {
    ExtractionResult result;
    std::optional<ReopenedSource> source;
    // If every entry asked for has a replacement file, the archive is not read at all, and
    // recordOf builds the names from the cells.
    const bool fromArchive = std::ranges::any_of(rows, [&](int32_t row) {
        return grid.Origin(row).archiveEntry && grid.Cell(kColumnFileFullPath, row).empty();
    });
    if (opened && fromArchive) {
        auto reopened = ReopenSource(*opened);
        if (auto* failure = std::get_if<lumbra::edit::EditFailure>(&reopened)) {
            result.failure = std::move(*failure);
            return result;
        }
        source.emplace(std::move(std::get<ReopenedSource>(reopened)));
    }
    ReopenedSource* reader = source ? &*source : nullptr;
    std::set<std::u16string> taken;
    for (const int32_t row : rows) {
        const FileListGrid::Row& cells = grid.RowAt(row);
        const archive::ArchiveEntry record = recordOf(cells, reader, grid.Origin(row));
        std::u16string shown = cells[kColumnName];
        if (!cells[kColumnExt].empty()) shown += u'.' + cells[kColumnExt];
        const auto refuse = [&](std::u16string_view why) {
            result.problems.push_back(shown + u": " + std::u16string(why));
        };
        const cli::ExtractionName name = cli::extractionName(record);
        if (!name.usable()) {
            refuse(text::kExtractNameRefused);
            continue;
        }
        // The name is claimed before the question and the read: if rows 2 and 5 share a key, row 5
        // is refused even when row 2 turns out to be unreadable.
        if (!taken.insert(cli::sameFileKey(name.fileName)).second) {
            refuse(text::kExtractNameTaken);
            continue;
        }
        const std::u16string path = childPath(folder, name.fileName);
        bool replace = false;
        if (platform::pathKind(path) != platform::PathKind::missing) {
            if (!mayReplace(path)) {
                refuse(text::kExtractExistingKept);
                continue;
            }
            replace = true;
        }
        const auto contents = contentsOf(cells, reader, record);
        if (!contents) {
            refuse(text::kExtractUnreadable);
            continue;
        }
        // replace is still false for a name that was free, so a file that appears after the check
        // can be reported as targetExists and kept.
        switch (cli::writeEntryFile(path, contents->bytes, contents->lastWriteTime, replace)) {
            case cli::EntryFileWrite::written:
            case cli::EntryFileWrite::timeNotSet:
            // Complete under its name either way; what stays beside it or what a power failure
            // may take is the file system's to say, not a reason to call the entry unwritten.
            case cli::EntryFileWrite::temporaryLeft:
            case cli::EntryFileWrite::nameNotDurable: result.written.push_back(path); break;
            case cli::EntryFileWrite::targetExists: refuse(text::kExtractExistingKept); break;
            case cli::EntryFileWrite::failed: refuse(text::kExtractWriteFailed); break;
        }
    }
    return result;
}

}  // namespace brimforge
