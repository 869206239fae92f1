#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dynamic_library.h"
#include "tests/support/in_folder.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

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
