// How an entry's stored name reads, and whether it can become a file name.
//
// Names are stored as bytes in the archive code page (CP932 unless LUMBRA_CODEPAGE names
// another); they are converted before they are shown or used, so that a trail byte of a
// double-byte character is never taken for a separator.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/archive_entry.h"

namespace lumbra::cli {

// "name.ext" ("name" without an extension) in UTF-8; bytes that the archive code page cannot
// read show as U+FFFD. The text that names typed by a person are matched against, and what a
// window shows.
std::string displayName(const archive::ArchiveEntry& entry);

// "name.ext" as printed on a terminal: controls, bytes that the archive code page cannot read
// and bidirectional formatting escaped (common/terminal_text.h).
std::string terminalName(const archive::ArchiveEntry& entry);

struct ExtractionName {
    std::u16string fileName;  // set when the name is usable
    std::string refusal;      // why it is not, otherwise empty

    bool usable() const { return refusal.empty(); }
};

// Refuses names that are not exact text in the archive code page and names that could leave
// the output folder or reach a device: empty, only dots ("." or ".."), with a separator ("/" or "\"), a
// colon (a drive or a stream on Windows), control characters, or a Windows device name
// (see isDeviceName) on every system alike.
ExtractionName extractionName(const archive::ArchiveEntry& entry);

// Whether Windows takes the file name for a device: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM1-9 and LPT1-9, the ports with the superscript digits ¹ ² ³ too (a code page such as 1252
// holds them), in any letter case, with any extension and blanks before it.
bool isDeviceName(std::u16string_view fileName);

// The form in which two file names are equal when Windows, or any file system that ignores
// case, takes them for the same file: letter case folded as the packing tool folds it, and
// trailing dots and blanks dropped ("a.txt." is "a.txt" there). Names given on the command line
// are matched in this form too.
std::u16string sameFileKey(std::u16string_view fileName);

// The indexes, in table order, of the entries whose displayName a name typed by a person
// (UTF-8) picks: compared in the sameFileKey form, so that a name picks what extract would
// write under it.
std::vector<uint32_t> entriesNamed(std::string_view name,
                                   std::span<const archive::ArchiveEntry> entries);

// entriesNamed for each name, in the order given; nullopt, after a line on err for every name
// that picks none, so that a command does nothing when any name is wrong.
std::optional<std::vector<std::vector<uint32_t>>> entriesOfEachName(
    std::span<const std::string> names, std::span<const archive::ArchiveEntry> entries,
    std::string_view archivePath, std::ostream& err);

}  // namespace lumbra::cli
