// A folder for one window test: where the program "lies", with its settings file beside it,
// and the source files that the test drops onto the window.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace lumbra::test {

class WindowWorkspace {
public:
    // Settings that load the built Store and Not plug-ins and keep every other default.
    WindowWorkspace();

    // The program's path; its settings file is "brimforge.ini" beside it.
    std::u16string ProgramPath() const;
    // Rewrites the settings: the plug-in directory, then these lines of [General] (a key
    // given again there wins), then any further sections.
    void WriteSettings(std::string_view generalLines, std::string_view sections = "") const;

    // Creates the file (and its folders) under the workspace and returns its full path.
    std::u16string AddFile(const std::string& relativePath, std::string_view contents = "data") const;
    std::u16string AddFolder(const std::string& relativePath) const;
    std::filesystem::path Path(const std::string& relativePath) const { return dir_ / relativePath; }
    const std::filesystem::path& Root() const { return dir_.path(); }

private:
    TempDir dir_;
};

std::u16string U16(const std::filesystem::path& path);

}  // namespace lumbra::test
