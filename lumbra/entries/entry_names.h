// How an entry's stored name reads, and whether it can become a file name.
//
// Names are stored as bytes in the archive code page (CP932 unless LUMBRA_CODEPAGE names
// another); they are converted before they are shown or used, so that a trail byte of a
// double-byte character is never taken for a separator.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/archive_entry.h"

namespace lumbra::cli {

// "name.ext" ("name" without an extension) in UTF-8; bytes that the archive code page cannot
// read show as U+FFFD.
std::string displayName(const archive::ArchiveEntry& entry);

struct ExtractionName {
    std::u16string fileName;  // set when the name is usable
    std::string refusal;      // why it is not, otherwise empty

    bool usable() const { return refusal.empty(); }
};

// Refuses names that are not exact text in the archive code page and names that could leave
// the output folder or reach a device: empty, only dots ("." or ".."), with a separator ("/" or "\"), a
// colon (a drive or a stream on Windows), control characters, or a Windows device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension) on every system alike.
ExtractionName extractionName(const archive::ArchiveEntry& entry);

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

}  // namespace lumbra::cli
