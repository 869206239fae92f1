#include <windows.h>

#include "tests/support/loaded_library.h"

namespace lumbra::test {

void* findLoadedLibrary(const std::filesystem::path& path) {
    // Takes no reference, unlike LoadLibrary. The loader knows the module by its full path.
    return GetModuleHandleW(std::filesystem::absolute(path).make_preferred().c_str());
}

void* loadedLibrarySymbol(void* library, const char* name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace lumbra::test
