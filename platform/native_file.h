// How the platform's file objects hold what the system gave them, without its headers.
#pragma once

#include <cstdint>
#include <string>

namespace lumbra::platform {

// A file descriptor or a Windows file handle; kNoFile (-1 on both) when closed.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// A path as the system's file calls take it: UTF-16 on Windows, the bytes elsewhere.
#if defined(_WIN32)
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

}  // namespace lumbra::platform
