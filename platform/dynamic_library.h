// A shared library loaded at run time, released when the object goes away.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace lumbra::platform {

// Keeps the current folder out of where this process looks for libraries loaded by name, as
// Windows' default search would have it; a program calls it first thing. Elsewhere there is
// nothing to do: the loader never looks in the current folder unless told to.
void keepCurrentFolderOutOfLibrarySearch();

class DynamicLibrary {
public:
    // Loads the file at path; a bare file name is the file in the current folder, never one
    // found along the system's library search. The libraries it depends on are looked for in
    // its own folder and the system's, never in the current one. nullopt when it cannot be
    // loaded as a library, or when the path cannot be made absolute.
    static std::optional<DynamicLibrary> open(std::u16string_view path);

    // An empty object that holds no library.
    DynamicLibrary() = default;
    DynamicLibrary(DynamicLibrary&&) noexcept = default;
    DynamicLibrary& operator=(DynamicLibrary&&) noexcept = default;
    ~DynamicLibrary() = default;

    // The exported function of that name, or null (always null when empty).
    void* symbol(const char* name) const;

    template <typename Function>
    bool bind(const char* name, Function& out) const {
        out = reinterpret_cast<Function>(symbol(name));
        return out != nullptr;
    }

private:
    struct Closer {
        void operator()(void* handle) const;
    };
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    std::unique_ptr<void, Closer> handle_;
};

}  // namespace lumbra::platform
