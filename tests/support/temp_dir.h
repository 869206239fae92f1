// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace lumbra::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The folder as a prefix ending in a separator, the form plug-in directories take.
    std::string prefix() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

}  // namespace lumbra::test
