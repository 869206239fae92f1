#include <dlfcn.h>

#include "tests/support/loaded_library.h"

namespace lumbra::test {

void* findLoadedLibrary(const std::filesystem::path& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);  // the code under test still holds its own reference
    return handle;
}

void* loadedLibrarySymbol(void* library, const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

}  // namespace lumbra::test
