/*
 * Prints an archive's entries as a fixed-width table and reports the faults found while opening
 * it. runListCommand opens the archive, writes the table to out and the faults to err, and picks
 * the exit code from whether the index is sound. formatEntryTable sends each entry and then the
 * totals through the same row function, so both share one layout.
 */
#include "lumbra/list_command.h"

#include <cstdio>
#include <sstream>

#include "lumbra/archive_report.h"
#include "lumbra/encode_type_name.h"
#include "lumbra/entry_names.h"
#include "lumbra/file_time_text.h"

namespace lumbra::cli {
namespace {

// Wide enough for 21 + 1 + 3 bytes. A double-byte character of the archive code page is as
// wide on a terminal as its two bytes, so the stored length measures the shown width.
constexpr size_t kNameColumn = 26;

// Stored size as a percentage of decoded size: 50 stored of 200 decoded gives "25.0%". A decoded
// size of 0 gives "-", which avoids the division by zero.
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
    std::snprintf(text, sizeof text, "%04X", entry.crc);
    return text;
}

// nameWidth is passed apart from name because name.size() counts bytes, not terminal columns. A
// width of 12 is padded with 14 spaces to reach column 26; a width of 26 or more still gets one
// space, so the name never touches the type.
void row(std::ostream& out, const std::string& name, size_t nameWidth, const std::string& type,
         uint64_t decoded, uint64_t stored, const std::string& crc, const std::string& time) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%-12s%12llu%12llu%8s  %-6s", type.c_str(),
                  static_cast<unsigned long long>(decoded), static_cast<unsigned long long>(stored),
                  ratioText(stored, decoded).c_str(), crc.c_str());
    std::string line = name + std::string(nameWidth < kNameColumn ? kNameColumn - nameWidth : 1, ' ') +
                       numbers + time;
    // The totals row has no CRC and no time, so its padding would otherwise end the line in
    // blanks.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
}

}  // namespace

std::string formatEntryTable(const archive::ArchiveIndex& archive) {
    std::ostringstream out;
    // The heading's spacing repeats the field widths in row by hand (12, 12, 12, 8, then 2 and 6);
    // a change to one needs the other.
    out << "Name" << std::string(kNameColumn - 4, ' ')
        << "Type             Decoded      Stored   Ratio  CRC   Last written\n";
    uint64_t decodedTotal = 0, storedTotal = 0;
    for (const auto& entry : archive.entries) {
        // The dot counts only when there is an extension: 8 and 3 give 12, 8 and 0 give 8.
        const size_t storedLength =
            entry.nameLength + (entry.extensionLength > 0 ? 1u + entry.extensionLength : 0u);
        row(out, displayName(entry), storedLength, encodeTypeName(entry.encodeType),
            entry.decodedSize, entry.storedSize, crcText(entry),
            formatLocalTime(entry.lastWriteTime));
        decodedTotal += entry.decodedSize;
        storedTotal += entry.storedSize;
    }
    const std::string count = std::to_string(archive.entries.size()) +
                              (archive.entries.size() == 1 ? " entry" : " entries");
    // The ratio here comes from the two sums, so large entries weigh more than in a mean of the
    // rows' ratios.
    row(out, count, count.size(), "", decodedTotal, storedTotal, "", "");
    return out.str();
}

ExitCode runListCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto archive = openArchive(path, err);
    if (!archive) return kExitError;
    // A damaged archive still gets its table, as long as one was found; the faults follow on err.
    if (archive->index.tableFound) out << formatEntryTable(archive->index);
    if (archive->index.sound()) return kExitSound;
    printFaults(err, *archive);
    err << "lumbra: " << path << ": " << archive->index.faults.total()
        << " faults (lumbra test gives the decoding faults too)\n";
    return kExitFaults;
}

}  // namespace lumbra::cli
