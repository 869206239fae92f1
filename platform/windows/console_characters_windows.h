// Text written to a Windows console as characters, for every part of platform/windows that
// writes to one.
#pragma once

#include <windows.h>

#include <string_view>

namespace lumbra::platform::windows {

// True for a handle to a console (not a pipe, a file or nothing at all).
bool isConsoleHandle(HANDLE handle);

// Writes UTF-16 text to a console in pieces it accepts, never parting a surrogate pair; false
// when the console refused some of it.
bool writeConsoleCharacters(HANDLE console, std::u16string_view text);

}  // namespace lumbra::platform::windows
