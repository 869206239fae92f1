/*
 * Makes a path absolute by joining text, or canonical by asking the file system.
 */
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "common/path_parts.h"
#include "platform/path_resolution.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {

std::u16string absolutePath(std::u16string_view path) {
    // A backslash separates as a slash does (toNativePath), so it starts an absolute path too.
    if (path.empty() || isPathSeparator(path.front())) return std::u16string(path);
    // Given a null buffer, getcwd allocates one of the needed size, which has to be released with
    // free.
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    const auto folder = current ? fromNativePath(current.get()) : std::nullopt;
    if (!folder) return std::u16string(path);
    std::u16string absolute = *folder;
    // In /work, a/b becomes /work/a/b. The root already ends in a slash, so there it becomes /a/b.
    // A .. in the path stays as written.
    if (absolute.empty() || absolute.back() != u'/') absolute += u'/';
    absolute += path;
    return absolute;
}

std::optional<std::u16string> canonicalPath(std::u16string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) return std::nullopt;
    // realpath fails when any part of the path does not exist, and it allocates its result as
    // getcwd does.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native->c_str(), nullptr),
                                                               &std::free);
    if (!resolved) return std::nullopt;
    return fromNativePath(resolved.get());
}

}  // namespace lumbra::platform
