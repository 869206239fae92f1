// Plain helpers shared by the command-line mode and the window: the 21+3 rule for entry
// names, the last-write time of a source file, version texts, and the texts of encode types
// and compression levels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tool/build/manager_function_table.h"

namespace brimforge {


// The last-write time of the path's directory entry; false, leaving time alone, when nothing
// matches the path.
bool GetFileLastWriteTime(std::u16string_view path, LB_FileTime& time);

// The 21+3 rule. The file part of the path is what follows its last "\", "/" or ":"; the name
// is the file part before its last "." (all of it when there is none) and the extension what
// follows that "." (empty when there is none). Both are stored in every case; the result is
// true when they fit EntryNameFits.
bool SplitEntryName(std::u16string_view path, std::u16string& name, std::u16string& ext);

// True when the name takes at most 21 bytes and the extension at most 3 in the archive code
// page, and the code page can hold every character of both.
bool EntryNameFits(std::u16string_view name, std::u16string_view ext);

// The settings file that belongs to a program: its full path with the extension of the file
// name replaced by ".ini" (added when the name has none).
std::u16string SettingsPathOfProgram(std::u16string_view programPath);

// "Interface.%u %s %.4u/%.2u/%.2u (%u)": interface number + 1, "Stable" or "Test", year,
// month, day, revision + 1, taken from the word without any range check.
std::u16string FormatInterfaceVersion(uint32_t word);

// The manager's version text, or its ERROR form when the manager does not report its word.
std::u16string GetManagerVersionText(const LumbraManagerFunctions& manager = LinkedLumbraManager());

// One block per loaded plug-in ("name:\r\n    version"), blocks separated by CR LF, or the
// failure text when no plug-in is loaded or any of them does not answer.
std::u16string GetPluginVersionText(const LumbraManagerFunctions& manager = LinkedLumbraManager());

// "無圧縮", "Quenza", "Fennick", "Not" for 0 to 3, "Unknown" for any other type.
std::u16string EncodeTypeToName(int32_t encodeType);
// The type whose display name equals the text exactly, case included; -1 for any other text.
int32_t NameToEncodeType(std::u16string_view name);

// The level in decimal, with a minus sign when negative.
std::string CompressionLevelToText(int32_t level);
// The integer that the text spells (decimal, or hexadecimal after "$" or "0x"); throws
// std::invalid_argument when the text is no integer.
int32_t TextToCompressionLevel(std::string_view text);

}  // namespace brimforge
