#include "lumbra/commands/archive_report.h"

#include "common/terminal_text.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/terminal/counted_noun.h"
#include "platform/utf16.h"

namespace lumbra::cli {

std::optional<OpenedArchive> openArchive(const std::string& path, std::ostream& err) {
    auto source = archive::FileSource::open(platform::utf8ToUtf16(path));
    if (!source) {
        err << "lumbra: " << terminalText(path) << ": cannot open it as a file\n";
        return std::nullopt;
    }
    OpenedArchive opened{path, std::move(*source), {}};
    ProgressBar progress(err, ProgressBar::wanted(opened.source.size()));
    progress.start("checking " + path, opened.source.size());
    try {
        opened.index = archive::readArchive(
            opened.source, [&](uint64_t done, uint64_t) { progress.update(done); });
    } catch (const archive::ReadError& error) {
        progress.clear();
        err << "lumbra: " << terminalText(path) << ": " << error.what() << '\n';
        return std::nullopt;
    }
    return opened;
}

void printFaults(std::ostream& out, const OpenedArchive& archive) {
    const auto& entries = archive.index.entries;
    const auto faults = archive.index.faults.sorted();
    const std::string archiveName = terminalText(archive.name);
    for (const auto& fault : faults) {
        out << archiveName << ": ";
        if (fault.entry && *fault.entry < entries.size()) {
            out << archive::entryNumber(*fault.entry) << " \"" << terminalName(entries[*fault.entry])
                << "\", ";
        }
        out << "byte " << fault.offset << ": " << fault.message << '\n';
    }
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
