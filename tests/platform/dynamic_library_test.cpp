#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dynamic_library.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

// Runs the test inside a folder of its own and goes back afterwards.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path previous_;
};

TEST(DynamicLibrary, ABareFileNameIsTheFileInTheCurrentFolder) {
    // The plug-in scan of the current folder hands over bare names. The system's own search
    // (system folders, library paths) must not take them, nor miss the file that is there.
    TempDir dir;
    fs::copy_file(builtPlugin("PlainEncode"), dir / "Bare.dll");
    const InFolder inside(dir.path());
    const auto library = platform::DynamicLibrary::open(u"Bare.dll");
    ASSERT_TRUE(library.has_value());
    EXPECT_NE(library->symbol("LBMP_Encode"), nullptr);
    EXPECT_EQ(library->symbol("NoSuchFunction"), nullptr);
    EXPECT_FALSE(platform::DynamicLibrary::open(u"Missing.dll").has_value());
}

TEST(DynamicLibrary, AnEmptyObjectHoldsNoFunctions) {
    EXPECT_EQ(platform::DynamicLibrary().symbol("LBMP_Encode"), nullptr);
}

}  // namespace
}  // namespace lumbra::test
