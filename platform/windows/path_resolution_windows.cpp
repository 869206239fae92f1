#include <windows.h>

#include "platform/path_resolution.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// The text a call fills in, asked for again while the buffer is too short; nullopt on failure.
template <typename Fill>
std::optional<std::wstring> filledText(Fill fill) {
    std::wstring text(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0) return std::nullopt;
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(length);  // the size needed, ending zero included
    }
}

}  // namespace

std::u16string absolutePath(std::u16string_view path) {
    if (path.empty()) return {};
    const std::wstring wide = windows::wideFromUtf16(path);
    const auto full = filledText([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    return full ? windows::utf16FromWide(*full) : std::u16string(path);
}

std::optional<std::u16string> canonicalPath(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    // A folder opens only with backup semantics; no access is asked for, only the name.
    HANDLE file = CreateFileW(windows::wideFromUtf16(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto final = filledText([&](wchar_t* buffer, DWORD size) {
        return GetFinalPathNameByHandleW(file, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    CloseHandle(file);
    if (!final) return std::nullopt;
    // The system names it "\\?\C:\..." or "\\?\UNC\server\..."; the plain forms name it too.
    std::wstring_view name = *final;
    if (name.starts_with(L"\\\\?\\UNC\\")) return u"\\\\" + windows::utf16FromWide(name.substr(8));
    if (name.starts_with(L"\\\\?\\")) name.remove_prefix(4);
    return windows::utf16FromWide(name);
}

}  // namespace lumbra::platform
