#include <windows.h>

#include "platform/dynamic_library.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

// The loader searches its folders for a bare or relative file name; the caller means the file
// in the current folder, so the path is made absolute before it is loaded, and a path that
// cannot be is not loaded at all rather than searched for.
std::optional<std::wstring> absolutePath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::nullopt;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return std::nullopt;
    full.resize(written);
    return full;
}

}  // namespace

// Looked up rather than imported, so that a Windows 7 without the update that brought it still
// starts the programs (its plug-ins then fail to load, which the search flags need too).
void keepCurrentFolderOutOfLibrarySearch() {
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return;
    const auto set = reinterpret_cast<SetDirectories>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (set != nullptr) set(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

std::optional<DynamicLibrary> DynamicLibrary::open(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    const auto full = absolutePath(windows::wideFromUtf16(path));
    if (!full) return std::nullopt;
    // A file that is no library must fail quietly, never with a system error box.
    DWORD previousMode = 0;
    const bool modeSet =
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode) != 0;
    // What the plug-in depends on comes from its own folder and the system's, whatever the
    // process's search order: a host program that never restricted it would otherwise lend
    // the current folder.
    HMODULE module = LoadLibraryExW(full->c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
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
