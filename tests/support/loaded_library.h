// Looking into a library that the code under test has loaded, without loading it again and
// without keeping it loaded.
#pragma once

#include <filesystem>

namespace lumbra::test {

// The library loaded from path in this process, or null when it is not loaded.
void* findLoadedLibrary(const std::filesystem::path& path);

// The exported function of that name in a library found above, or null.
void* loadedLibrarySymbol(void* library, const char* name);

}  // namespace lumbra::test
