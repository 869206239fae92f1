#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/directory_creation.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {

std::error_code createDirectories(std::u16string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) return std::make_error_code(std::errc::invalid_argument);
    // Every folder on the way is tried; a failure above the last one counts only when the last
    // one is not there in the end (a folder may exist where it cannot be made).
    int lastError = 0;
    for (size_t end = native->find('/', 1);; end = native->find('/', end + 1)) {
        const std::string folder = native->substr(0, end);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) lastError = errno;
        if (end == std::string::npos) break;
    }
    struct stat info {};
    if (::stat(native->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    return {lastError != 0 ? lastError : ENOTDIR, std::generic_category()};
}

std::error_code createNewDirectory(std::u16string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) return std::make_error_code(std::errc::invalid_argument);
    if (::mkdir(native->c_str(), 0777) != 0) return {errno, std::generic_category()};
    return {};
}

bool removeFile(std::u16string_view path) {
    const auto native = toNativePath(path);
    return native && !native->empty() && ::unlink(native->c_str()) == 0;
}

bool removeEmptyDirectory(std::u16string_view path) {
    const auto native = toNativePath(path);
    return native && !native->empty() && ::rmdir(native->c_str()) == 0;
}

}  // namespace lumbra::platform
