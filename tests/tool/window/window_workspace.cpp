/*
 * Builds the file layout of a window test inside a temporary directory: a settings file written on
 * construction, then source files and folders on demand, with their paths returned as UTF-16.
 */
#include "tests/tool/window/window_workspace.h"

#include "platform/utf16.h"
#include "tests/support/files.h"

namespace lumbra::test {

std::u16string U16(const std::filesystem::path& path) { return platform::utf8ToUtf16(path.string()); }

WindowWorkspace::WindowWorkspace() { WriteSettings(""); }

std::u16string WindowWorkspace::ProgramPath() const { return U16(dir_ / "brimforge"); }

void WindowWorkspace::WriteSettings(std::string_view generalLines, std::string_view sections) const {
    std::string text = "[General]\nLumbraManagerPluginDirectory=" LUMBRA_TEST_PLUGIN_DIR "\n";
    text += generalLines;
    // This line break ends the last line of generalLines, so a caller may leave it off and a
    // section header still starts on a line of its own.
    text += "\n";
    text += sections;
    writeFile(dir_ / "brimforge.ini", text);
}

std::u16string WindowWorkspace::AddFile(const std::string& relativePath, std::string_view contents) const {
    const auto path = dir_ / relativePath;
    std::filesystem::create_directories(path.parent_path());
    writeFile(path, contents);
    return U16(path);
}

std::u16string WindowWorkspace::AddFolder(const std::string& relativePath) const {
    const auto path = dir_ / relativePath;
    std::filesystem::create_directories(path);
    return U16(path);
}

}  // namespace lumbra::test
