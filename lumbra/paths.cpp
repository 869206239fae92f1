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

std::string toText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace lumbra::cli
