#include "platform/directory_listing.h"
#include "platform/windows/find_handle.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {

std::vector<DirectoryEntry> listDirectory(std::u16string_view directoryPrefix,
                                          std::u16string_view pattern) {
    std::vector<DirectoryEntry> entries;
    std::u16string search(directoryPrefix);
    search += pattern;
    WIN32_FIND_DATAW found{};
    const auto find = windows::findFirstFile(windows::wideFromUtf16(search), found);
    if (!find) return entries;
    do {
        std::u16string name = windows::utf16FromWide(found.cFileName);
        // The system also matches the pattern against 8.3 short names ("*.dll" finds
        // "a.dllx" through "A~1.DLL"); only the real name counts, as on every other system.
        if (!matchesWildcard(name, pattern)) continue;
        const bool isDirectory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entries.push_back({std::move(name), isDirectory});
    } while (FindNextFileW(find.get(), &found));
    return entries;
}

}  // namespace lumbra::platform
