// UTF-16 paths of the "W" functions as the file system's UTF-8 bytes. A backslash counts as a
// separator too, so that a plug-in directory written the Windows way ("Plugins\") still works.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace lumbra::platform {

inline std::string nativePath(std::u16string_view path) {
    std::string native = utf16ToUtf8(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace lumbra::platform
