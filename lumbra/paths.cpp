/*
 * Converts between the commands' UTF-8 text and file-system paths, and makes an output folder on
 * top of that conversion.
 */
#include "lumbra/paths.h"

#include <stdexcept>

#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::cli {

std::filesystem::path toPath(std::string_view utf8) {
    const auto native = platform::toNativePath(platform::utf8ToUtf16(utf8));
    if (!native) throw std::runtime_error("the file system cannot name " + std::string(utf8));
    return std::filesystem::path(*native);
}

// u8string yields char8_t elements, which do not convert to std::string implicitly, so the bytes
// are copied one by one, unchanged.
std::string toText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool prepareOutputFolder(const std::string& folder, std::ostream& err) {
    std::error_code error;
    // A name that cannot be converted leaves through toPath's exception, not through the false
    // result.
    const std::filesystem::path path = toPath(folder);
    std::filesystem::create_directories(path, error);
    // What decides is whether a folder is there afterwards; the error from the creation only adds
    // its reason to the message.
    if (std::filesystem::is_directory(path)) return true;
    err << "lumbra: cannot use " << folder << " as the output folder"
        << (error ? ": " + error.message() : std::string()) << '\n';
    return false;
}

}  // namespace lumbra::cli
