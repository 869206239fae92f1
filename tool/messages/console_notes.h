// The English lines that the command-line mode adds on a text console to its messages: what
// it left out of the archive and why, and what it waits for, so that a script's log tells a
// typo in a list from a complete archive. They go through ShowConsoleNote; dialogs leave them
// out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
// reason: why in English, as the system says it ("Permission denied").
std::u16string settingsUnreadable(std::u16string_view path, std::string_view reason);
std::u16string settingsOutOfMemory(std::u16string_view path);
std::u16string listFileUnreadable(std::u16string_view path, std::string_view reason);
std::u16string listHasNoEntry(std::u16string_view path);
std::u16string listStoppedAtLimit(size_t lineNumber, int32_t maxFileCount);
// -strict refused the list because of its skipped lines.
std::u16string strictRefusal(size_t skippedLines);

// Where the plug-ins were looked for when none could be loaded. directory: absolute, or
// nullopt when the program could not tell its own folder. settingsFile: the file whose
// LumbraManagerPluginDirectory named it; empty for the program's own plug-in folder.
std::u16string noPlugins(const std::optional<std::u16string>& directory,
                         std::u16string_view settingsFile);
std::u16string unsupportedEncodePair(std::u16string_view path, int32_t encodeType,
                                     int32_t compressionLevel);

// The arguments were no command line of the program.
std::u16string unusableArguments();
// Where the window cannot open and nothing said how to build without it.
std::u16string noDisplay();
std::u16string howToBuildFromAList();
std::u16string waitingForListFile(std::u16string_view path);
// The run's closing line: how many of the lines that name an entry went into the archive.
std::u16string packedListLines(size_t packed, size_t lines);

// A stop signal (named as the system names it) ended the build after `recorded` of `count`
// entries, before anything was written.
std::u16string stoppedBySignal(std::string_view signalName, size_t recorded, size_t count);

// After a message that names no file: the file it is about.
std::u16string failedFile(std::u16string_view path);
std::u16string archiveNotWritten(std::u16string_view path);

}  // namespace brimforge::notes
