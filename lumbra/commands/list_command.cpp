/*
 * Prints an archive's entries as a table with fixed columns. The command opens the archive, writes
 * the table to out and, when the index holds faults, reports them on err afterwards. Entry rows
 * and the total row go through the same row layout, which the header's spacing has to match by
 * hand.
 */
#include "lumbra/commands/list_command.h"

#include <cstdio>
#include <sstream>

#include "common/terminal_text.h"
#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/terminal/counted_noun.h"
#include "lumbra/terminal/display_width.h"
#include "lumbra/terminal/encode_type_name.h"
#include "lumbra/terminal/file_time_text.h"

namespace lumbra::cli {
namespace {

// Wide enough for 21 + 1 + 3 bytes: no character of a name takes more columns than bytes. An
// escaped name may be wider; one blank then parts it from its type.
constexpr size_t kNameColumn = 26;

// With nothing decoded there is no ratio, and the check also keeps the division from dividing by
// zero. 50 stored bytes for 200 decoded give "25.0%"; data that grew when stored gives more than
// 100%.
std::string ratioText(uint64_t stored, uint64_t decoded) {
    if (decoded == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(stored) /
                                                   static_cast<double>(decoded));
    return text;
}

std::string crcText(const archive::ArchiveEntry& entry) {
    if (!entry.hasCrc()) return "-";
    char text[8];
    // Padded with zeros to four digits, so 0x2F shows as 002F.
    std::snprintf(text, sizeof text, "%04X", entry.crc);
    return text;
}

// nameWidth is in terminal columns and comes from the caller, because the byte length of a name
// can differ from the columns it takes. That is also why the name is padded by hand and not by a
// printf width, which counts bytes.
void row(std::ostream& out, const std::string& name, size_t nameWidth, const std::string& type,
         uint64_t decoded, uint64_t stored, const std::string& crc, const std::string& time) {
    char numbers[96];
    // These widths line up with the header text in formatEntryTable; change both together.
    std::snprintf(numbers, sizeof numbers, "%-12s%12llu%12llu%8s  %-6s", type.c_str(),
                  static_cast<unsigned long long>(decoded), static_cast<unsigned long long>(stored),
                  ratioText(stored, decoded).c_str(), crc.c_str());
    std::string line = name + std::string(nameWidth < kNameColumn ? kNameColumn - nameWidth : 1, ' ') +
                       numbers + time;
    // The total row has no CRC and no time, so it would otherwise end in blanks.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
}

}  // namespace

std::string formatEntryTable(const archive::ArchiveIndex& archive) {
    std::ostringstream out;
    out << "Name" << std::string(kNameColumn - 4, ' ')
        << "Type             Decoded      Stored   Ratio  CRC   Last written\n";
    uint64_t decodedTotal = 0, storedTotal = 0;
    for (const auto& entry : archive.entries) {
        const std::string name = terminalName(entry);
        row(out, name, displayWidth(name), encodeTypeName(entry.encodeType),
            entry.decodedSize, entry.storedSize, crcText(entry),
            formatLocalTime(entry.lastWriteTime));
        // The last row's ratio comes from these sums and is no average of the rows: 10 of 100 and
        // 300 of 300 bytes give 310 of 400, 77.5%.
        decodedTotal += entry.decodedSize;
        storedTotal += entry.storedSize;
    }
    const std::string count = countedNoun(archive.entries.size(), "entry", "entries");
    row(out, count, count.size(), "", decodedTotal, storedTotal, "", "");
    return out.str();
}

ExitCode runListCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto archive = openArchive(path, err);
    if (!archive) return kExitError;
    // Without an entry table not even the header is printed; the faults below then tell the whole
    // story.
    if (archive->index.tableFound) out << formatEntryTable(archive->index);
    if (archive->index.sound()) return kExitSound;
    printFaults(err, *archive);
    err << "lumbra: " << terminalText(path) << ": " << countedNoun(archive->index.faults.total(), "fault", "faults")
        << " (lumbra test gives the decoding faults too)\n";
    return kExitFaults;
}

}  // namespace lumbra::cli
