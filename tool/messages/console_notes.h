// The English lines that the command-line mode adds on a text console to its messages: what
// it left out of the archive and why, and what it waits for, so that a script's log tells a
// typo in a list from a complete archive. They go through ShowConsoleNote; dialogs leave them
// out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brimforge::notes {

// "brimforge: list line N skipped: <reason>", N counted from 1 over every line of the file.
std::u16string listLineSkipped(size_t lineNumber, std::u16string_view reason);

// Reasons for listLineSkipped.
std::u16string noSuchFile(std::u16string_view path);
std::u16string wrongFieldCount(size_t fieldCount);
std::u16string nameDoesNotFit(std::u16string_view name, std::u16string_view ext);
std::u16string duplicateOf(std::u16string_view name, std::u16string_view ext, size_t firstLineNumber);

std::u16string noSettingsFile(std::u16string_view path);
std::u16string waitingForListFile(std::u16string_view path);
// The run's closing line: how many of the lines that name an entry went into the archive.
std::u16string packedListLines(size_t packed, size_t lines);

// After a message that names no file: the file it is about.
std::u16string failedFile(std::u16string_view path);
std::u16string archiveNotWritten(std::u16string_view path);

}  // namespace brimforge::notes
