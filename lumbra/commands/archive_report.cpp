/*
 * Opens an archive into one bundle of source and index, and prints the faults that index lists. A
 * file that cannot be opened or read ends in a message and nullopt, while damage found in a
 * readable one stays in index.faults and the open still succeeds. Callers therefore have to look
 * at the index themselves; a fault from addEntryFault joins the same list and shows only if added
 * before printFaults runs.
 */
#include "lumbra/commands/archive_report.h"

#include "common/terminal_text.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/terminal/counted_noun.h"
#include "platform/utf16.h"

namespace lumbra::cli {

std::optional<OpenedArchive> openArchive(const std::string& path, std::ostream& err,
                                        edit::ArchiveReading reading) {
    const std::u16string widePath = platform::utf8ToUtf16(path);
    // The bar appears with the first count, which gives the size to read.
    std::optional<ProgressBar> progress;
    const archive::ReadProgress showProgress = [&](uint64_t done, uint64_t total) {
        if (!progress) {
            progress.emplace(err, ProgressBar::wanted(total));
            progress->start("checking " + path, total);
        }
        progress->update(done);
    };
    try {
        auto read = edit::readArchiveFile(widePath, reading, 0, showProgress);
        // An empty result is a failure to open; other read failures arrive as the ReadError caught
        // below.
        if (!read) {
            err << "lumbra: " << terminalText(path) << ": cannot open it as a file\n";
            return std::nullopt;
        }
        return OpenedArchive{path, std::move(read->source), std::move(read->index)};
    } catch (const archive::ReadError& error) {
        // The bar goes first, so that the message does not land on its line.
        if (progress) progress->clear();
        err << "lumbra: " << terminalText(path) << ": " << error.what() << '\n';
        return std::nullopt;
    }
}

void printFaults(std::ostream& out, const OpenedArchive& archive) {
    const auto& entries = archive.index.entries;
    const auto faults = archive.index.faults.sorted();
    const std::string archiveName = terminalText(archive.name);
    for (const auto& fault : faults) {
        out << archiveName << ": ";
        // A fault may belong to no entry, or carry a number beyond the entries read; then the byte
        // offset alone places it.
        if (fault.entry && *fault.entry < entries.size()) {
            out << archive::entryNumber(*fault.entry) << " \"" << terminalName(entries[*fault.entry])
                << "\", ";
        }
        out << "byte " << fault.offset << ": " << fault.message << '\n';
    }
    // The total also counts faults that were not kept: 120 found with 100 kept leaves 20 to
    // mention.
    const uint64_t hidden = archive.index.faults.total() - faults.size();
    if (hidden > 0) {
        out << archiveName << ": " << countedNoun(hidden, "more fault", "more faults") << " not shown\n";
    }
}

void addEntryFault(OpenedArchive& archive, const archive::ArchiveEntry& entry,
                   std::string message) {
    archive.index.faults.add(entry.index, entry.dataFileOffset(), std::move(message));
}

}  // namespace lumbra::cli
