#include <windows.h>

#include "platform/dynamic_library.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// The loader searches the system's folders for a bare file name; the caller means the file in
// the current folder, so the path is made absolute before it is loaded.
std::wstring absolutePath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return path;
    full.resize(written);
    return full;
}

}  // namespace

std::optional<DynamicLibrary> DynamicLibrary::open(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    const std::wstring full = absolutePath(windows::wideFromUtf16(path));
    // A file that is no library must fail quietly, never with a system error box.
    DWORD previousMode = 0;
    const bool modeSet =
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode) != 0;
    HMODULE module = LoadLibraryW(full.c_str());
    if (modeSet) SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr) return std::nullopt;
    return DynamicLibrary(static_cast<void*>(module));
}

void* DynamicLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_.get()), name));
}

void DynamicLibrary::Closer::operator()(void* handle) const {
    FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace lumbra::platform
