#include <dlfcn.h>

#include "platform/dynamic_library.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {

void keepCurrentFolderOutOfLibrarySearch() {}

std::optional<DynamicLibrary> DynamicLibrary::open(std::u16string_view path) {
    const auto converted = toNativePath(path);
    if (!converted || converted->empty()) return std::nullopt;
    std::string native = *converted;
    // Without a slash dlopen would search the library paths instead of the current folder.
    if (native.find('/') == std::string::npos) native.insert(0, "./");
    // RTLD_LOCAL keeps one plug-in's symbols from satisfying another's: every plug-in exports
    // the same names.
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    return DynamicLibrary(handle);
}

void* DynamicLibrary::symbol(const char* name) const {
    // dlsym on a null handle would search the whole process, not this library.
    return handle_ ? dlsym(handle_.get(), name) : nullptr;
}

void DynamicLibrary::Closer::operator()(void* handle) const { dlclose(handle); }

}  // namespace lumbra::platform
