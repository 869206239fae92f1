// The build's folders as this process names them. The build writes them as absolute paths of
// the build machine; a Windows program under wine reads "/work/..." on its current drive, which
// is another drive once a test starts a program in a temporary folder, so each path takes the
// test's own drive here.
#pragma once

#include <filesystem>
#include <string>

namespace lumbra::test {

inline std::string buildPath(const std::string& configured) {
    return std::filesystem::absolute(configured).string();
}

}  // namespace lumbra::test
