// A directory search of FindFirstFileW, ended by FindClose. Internal to platform/windows.
#pragma once

#include <windows.h>

#include <memory>

namespace lumbra::platform::windows {

struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};

// Null when nothing matches the pattern (or the folder cannot be read); `found` then holds
// nothing useful.
inline std::unique_ptr<void, FindCloser> findFirstFile(const std::wstring& pattern,
                                                       WIN32_FIND_DATAW& found) {
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    return std::unique_ptr<void, FindCloser>(find == INVALID_HANDLE_VALUE ? nullptr : find);
}

}  // namespace lumbra::platform::windows
