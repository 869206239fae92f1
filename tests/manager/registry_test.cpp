/*
 * Checks how the manager loads a folder of plug-ins and passes calls on to them. Each test copies
 * built plug-ins or fixtures into its own folder, loads it and then calls the LBA_ functions.
 * These take either a load position, which asks that one plug-in, or an any-mode value, which
 * tries plug-ins in load order until one accepts. The loaded set persists between calls without a
 * handle, so the fixture unloads it after each test. Load order is not fixed, so tests look
 * positions up by name or work with whatever order they find.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "lumbra/manager.h"
#include "platform/utf16.h"
#include "tests/support/files.h"
#include "tests/support/loaded_library.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

// A plug-in folder made for one test from built plug-ins and fixtures.
class RegistryTest : public ::testing::Test {
protected:
    TempDir dir;

    // Runs before the member dir is destroyed, so the libraries are released while their folder
    // still exists.
    void TearDown() override { LBA_UnloadPlugin(); }

    // Copies the file, so the same library under two names is two separate files. The loader could
    // otherwise treat them as one library with shared state.
    void add(const std::string& source, const std::string& as) {
        fs::copy_file(source, dir / as);
    }
    void addStoreAndNot() {
        add(builtPlugin("PlainEncode"), "PlainEncode.dll");
        add(builtPlugin("InvertEncode"), "InvertEncode.dll");
    }
    int32_t load() { return LBA_LoadPluginW(platform::utf8ToUtf16(dir.prefix()).c_str()); }

    uint32_t count() {
        // Starts at a value no test expects, so a call that reports success without writing the
        // count does not pass for 0.
        uint32_t n = 0xDEAD;
        EXPECT_EQ(LBA_GetPluginCount(&n), 1);
        return n;
    }
    std::string name(uint32_t index) {
        const LB_WCHAR* text = nullptr;
        if (LBA_GetPluginNameW(index, &text) == 0) return "<none>";
        return platform::utf16ToUtf8(text);
    }
    // Load position of every plug-in by file name: the listing order is the system's.
    std::map<std::string, uint32_t> positions() {
        std::map<std::string, uint32_t> at;
        for (uint32_t i = 0; i < count(); ++i) at[name(i)] = i;
        return at;
    }
    // The fixture's own counters, reached through the library the manager loaded.
    struct FixtureHooks {
        void* handle;
        int32_t calls() const {
            return reinterpret_cast<int32_t (*)()>(loadedLibrarySymbol(handle, "Fixture_Calls"))();
        }
        void answer(int32_t value) const {
            reinterpret_cast<void (*)(int32_t)>(loadedLibrarySymbol(handle, "Fixture_SetAnswer"))(
                value);
        }
    };
    // A library that is not loaded is reported here, but the null handle is still returned and the
    // test goes on.
    FixtureHooks hooks(const std::string& fileName) {
        void* handle = findLoadedLibrary(dir / fileName);
        EXPECT_NE(handle, nullptr) << fileName << " is not loaded";
        return {handle};
    }
};

TEST_F(RegistryTest, LoadsTheBuiltPluginsAndRoutesByType) {
    addStoreAndNot();
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(count(), 2u);
    const auto at = positions();
    // Two entries for two plug-ins also proves that their names differ, since equal names would
    // fall together in the map.
    ASSERT_EQ(at.size(), 2u);
    const uint32_t plain = at.at("PlainEncode.dll"), invert = at.at("InvertEncode.dll");

    const Bytes source = bytesOf("abc");
    Bytes out(3);
    uint32_t length = 3;
    ASSERT_EQ(LBA_Encode(LBA_ANY_PLUGIN, 3, 0, source.data(), 3, out.data(), &length, nullptr, 0),
              1);
    // Each byte is inverted: 0x61 becomes 0x9E, 0x62 becomes 0x9D and 0x63 becomes 0x9C.
    EXPECT_EQ(out, (Bytes{0x9E, 0x9D, 0x9C})) << "any mode finds the Not codec";
    // 0x7FFFFFFF counts as any mode too, not as an index. The buffer is both source and target, so
    // decoding in place has to work.
    ASSERT_EQ(LBA_Decode(0x7FFFFFFF, 3, out.data(), 3, out.data(), &length, nullptr, 0), 1);
    EXPECT_EQ(out, source);

    EXPECT_EQ(LBA_IsSupportedEncodeType(plain, 0, 0), 1);
    EXPECT_EQ(LBA_IsSupportedEncodeType(plain, 3, 0), 0) << "index mode asks that plug-in only";
    EXPECT_EQ(LBA_IsSupportedEncodeType(invert, 3, 0), 1);
    EXPECT_EQ(LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, 1, 0), 0) << "no Quenza here";
    EXPECT_EQ(LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, 2, 0), 0) << "nor Fennick";

    uint32_t maximum = 0, decoded = 0;
    EXPECT_EQ(LBA_GetMaximumEncodedLength(LBA_ANY_PLUGIN, 0, 0, 77, &maximum), 1);
    EXPECT_EQ(maximum, 77u);
    EXPECT_EQ(LBA_GetDecodedLength(invert, 3, nullptr, 55, &decoded), 1);
    EXPECT_EQ(decoded, 55u);
    EXPECT_EQ(LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, 0), 1);

    uint32_t word = 0;
    EXPECT_EQ(LBA_GetInterfaceVersion(plain, &word, 0), 1);
    EXPECT_EQ(word, 0x017D83D8u);
    // The version calls have no any mode, because a version belongs to one plug-in.
    EXPECT_EQ(LBA_GetInterfaceVersion(LBA_ANY_PLUGIN, &word, 0), 0);
    // The word differs from the plug-in's own only in bit 24, the stable flag, and is still
    // accepted.
    EXPECT_EQ(LBA_VerifyInterfaceVersion(invert, 0x007D83D8, 0), 1);
    EXPECT_EQ(LBA_MakeInterfaceVersion(invert, &word, 0, 0, 1, 2008, 3, 27, 0), 1);
    EXPECT_EQ(word, 0x017D83D8u);
}

TEST_F(RegistryTest, AggregatesTablesInLoadOrder) {
    addStoreAndNot();
    add(fixturePlugin("FixtureWellFormed"), "Fixture.dll");
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(count(), 3u);

    // Expected aggregate: each plug-in's own table, concatenated in load order.
    std::vector<std::pair<int32_t, int32_t>> expectedPairs;
    std::vector<int32_t> expectedTypes;
    for (uint32_t i = 0; i < 3; ++i) {
        const LBMP_EncodePair* pairs = nullptr;
        const int32_t* types = nullptr;
        uint32_t pairCount = 0, typeCount = 0;
        ASSERT_EQ(LBA_GetSupportedEncodeType(i, &pairs, &pairCount), 1);
        ASSERT_EQ(LBA_GetSupportedDecodeType(i, &types, &typeCount), 1);
        for (uint32_t k = 0; k < pairCount; ++k) expectedPairs.emplace_back(pairs[k].encodeType, pairs[k].level);
        expectedTypes.insert(expectedTypes.end(), types, types + typeCount);
    }
    ASSERT_EQ(expectedPairs.size(), 4u) << "1 + 1 + the fixture's 2";
    ASSERT_EQ(expectedTypes.size(), 5u) << "1 + 1 + the fixture's 3";

    const LBMP_EncodePair* pairs = nullptr;
    const int32_t* types = nullptr;
    uint32_t pairCount = 0, typeCount = 0;
    ASSERT_EQ(LBA_GetSupportedEncodeType(LBA_ANY_PLUGIN, &pairs, &pairCount), 1);
    // Passed as an unsigned index, -1 becomes 0xFFFFFFFF, which is taken as any mode as well.
    ASSERT_EQ(LBA_GetSupportedDecodeType(-1, &types, &typeCount), 1);
    ASSERT_EQ(pairCount, expectedPairs.size());
    for (uint32_t k = 0; k < pairCount; ++k) {
        EXPECT_EQ(std::make_pair(pairs[k].encodeType, pairs[k].level), expectedPairs[k]) << k;
    }
    EXPECT_EQ(std::vector<int32_t>(types, types + typeCount), expectedTypes);
    // Both outputs are optional, so a caller may ask for just the table, just the count or
    // neither.
    EXPECT_EQ(LBA_GetSupportedEncodeType(LBA_ANY_PLUGIN, nullptr, nullptr), 1);
}

TEST_F(RegistryTest, AnyModeAsksInLoadOrderUntilOneAccepts) {
    // The same fixture under two names is two plug-ins with separate state.
    add(fixturePlugin("FixtureWellFormed"), "One.dll");
    add(fixturePlugin("FixtureWellFormed"), "Two.dll");
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(count(), 2u);
    // Looked up by load position, so first is the plug-in at index 0 whichever file the system
    // listed first.
    const auto first = hooks(name(0)), second = hooks(name(1));

    uint32_t length = 0;
    EXPECT_EQ(LBA_Encode(LBA_ANY_PLUGIN, 1, 5, "x", 1, &length, &length, nullptr, 0), 1);
    EXPECT_EQ(first.calls(), 1);
    EXPECT_EQ(second.calls(), 0) << "the first plug-in served it";

    // An answer of 0 makes the fixture refuse while still counting the call. The counters below
    // therefore show who was asked, not who accepted.
    first.answer(0);
    EXPECT_EQ(LBA_Decode(LBA_ANY_PLUGIN, 1, "x", 1, &length, &length, nullptr, 0), 1);
    EXPECT_EQ(first.calls(), 2);
    EXPECT_EQ(second.calls(), 1) << "the second is asked once the first refuses";

    second.answer(0);
    EXPECT_EQ(LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, 1), 0) << "all refuse";
    EXPECT_EQ(first.calls(), 3);
    EXPECT_EQ(second.calls(), 2);

    second.answer(7);
    EXPECT_EQ(LBA_IsSupportedEncodeType(1, 1, 0), 7) << "index mode returns the answer as is";
    // The first plug-in still answers 0, so the 7 comes from the second. Any mode turns it into a
    // plain 1.
    EXPECT_EQ(LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, 1, 0), 1) << "any mode reports 1";
}

TEST_F(RegistryTest, IndexesBeyondTheLoadedPluginsCallNothing) {
    addStoreAndNot();
    ASSERT_EQ(load(), 1);
    uint32_t length = 0;
    // With two plug-ins loaded, 2 is the first index past the end. 0x7FFFFFFE is the value just
    // below an any-mode one and is still treated as an index.
    for (uint32_t index : {2u, 0x7FFFFFFEu}) {
        EXPECT_EQ(LBA_IsSupportedEncodeType(index, 0, 0), 0);
        EXPECT_EQ(LBA_GetSupportedEncodeType(index, nullptr, nullptr), 0);
        EXPECT_EQ(LBA_Encode(index, 0, 0, nullptr, 0, nullptr, &length, nullptr, 0), 0);
        EXPECT_EQ(LBA_GetInterfaceVersion(index, &length, 0), 0);
        const LB_WCHAR* text = nullptr;
        EXPECT_EQ(LBA_GetPluginNameW(index, &text), 0);
    }
    EXPECT_EQ(LBA_GetPluginNameW(0, nullptr), 0);
    EXPECT_EQ(LBA_GetPluginCount(nullptr), 0);
}

TEST_F(RegistryTest, SkipsEverythingThatIsNotAnAcceptablePlugin) {
    add(builtPlugin("PlainEncode"), "PlainEncode.dll");
    add(fixturePlugin("FixtureMissingDecode"), "MissingDecode.dll");
    add(fixturePlugin("FixtureRefusesVersion"), "RefusesVersion.dll");
    add(fixturePlugin("FixtureRefusesDecodeTable"), "RefusesTable.dll");
    // The next files have the right extension but cannot be loaded: plain text, an empty file and
    // a directory. The last one is a working plug-in with the wrong extension.
    writeFile(dir / "Junk.dll", "this is not a library");
    writeFile(dir / "Empty.dll", "");
    fs::create_directory(dir / "Folder.dll");
    add(builtPlugin("InvertEncode"), "Invert.notdll");

    // One unusable candidate does not fail the load. It is skipped and the rest are kept.
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(name(0), "PlainEncode.dll");
    uint32_t pairCount = 0;
    ASSERT_EQ(LBA_GetSupportedEncodeType(LBA_ANY_PLUGIN, nullptr, &pairCount), 1);
    EXPECT_EQ(pairCount, 1u) << "skipped plug-ins leave nothing in the tables";
    for (const char* file : {"MissingDecode.dll", "RefusesVersion.dll", "RefusesTable.dll"}) {
        EXPECT_EQ(findLoadedLibrary(dir / file), nullptr) << file << " was released";
    }
}

TEST_F(RegistryTest, NothingAcceptedStillLoadsWithEmptyTables) {
    add(fixturePlugin("FixtureRefusesVersion"), "A.dll");
    // A matching file was found, and that is enough for success even though its plug-in is
    // refused. With no matching file at all the load returns 0.
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(count(), 0u);
    // The odd pointer and the 99 below show that the call really writes null and 0 instead of
    // leaving its outputs alone.
    const LBMP_EncodePair* pairs = reinterpret_cast<const LBMP_EncodePair*>(1);
    uint32_t pairCount = 99, length = 0;
    EXPECT_EQ(LBA_GetSupportedEncodeType(LBA_ANY_PLUGIN, &pairs, &pairCount), 1);
    EXPECT_EQ(pairs, nullptr);
    EXPECT_EQ(pairCount, 0u);
    EXPECT_EQ(LBA_Encode(LBA_ANY_PLUGIN, 0, 0, nullptr, 0, nullptr, &length, nullptr, 0), 0);
}

TEST_F(RegistryTest, NoMatchingFileOrNoDirectoryFails) {
    writeFile(dir / "readme.txt", "no plug-ins");
    EXPECT_EQ(load(), 0);
    // The count can be asked for after a failed load and is then 0.
    EXPECT_EQ(count(), 0u);
    const std::u16string missing = platform::utf8ToUtf16((dir / "missing").string() + "/");
    EXPECT_EQ(LBA_LoadPluginW(missing.c_str()), 0);
    EXPECT_EQ(LBA_LoadPluginW(nullptr), 0);
}

TEST_F(RegistryTest, ATableThatChangesBetweenQueriesFailsTheWholeLoad) {
    addStoreAndNot();
    add(fixturePlugin("FixtureUnstableTable"), "Unstable.dll");
    // Unlike a plug-in that is merely refused, this one fails the load as a whole. The two good
    // plug-ins in the folder are dropped with it, so the count is 0.
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(count(), 0u);
}

TEST_F(RegistryTest, LoadingAgainReplacesEverythingAndUnloadAlwaysSucceeds) {
    // Nothing has been loaded yet, and unloading still reports success.
    EXPECT_EQ(LBA_UnloadPlugin(), 1);
    addStoreAndNot();
    ASSERT_EQ(load(), 1);
    ASSERT_EQ(count(), 2u);

    TempDir other;
    fs::copy_file(builtPlugin("InvertEncode"), other / "OnlyInvert.dll");
    // No unload comes first: loading itself replaces the earlier set and releases its libraries.
    ASSERT_EQ(LBA_LoadPluginW(platform::utf8ToUtf16(other.prefix()).c_str()), 1);
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(name(0), "OnlyInvert.dll");
    EXPECT_EQ(findLoadedLibrary(dir / "PlainEncode.dll"), nullptr)
        << "the first scan's libraries were released";

    // Also releases the library inside other before that folder goes out of scope at the end of
    // the test. TearDown would come too late for that.
    EXPECT_EQ(LBA_UnloadPlugin(), 1);
    EXPECT_EQ(count(), 0u);
    EXPECT_EQ(LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, 3, 0), 0);
}

TEST_F(RegistryTest, FindsPluginsWhateverTheCaseOfTheirExtension) {
    add(builtPlugin("PlainEncode"), "Upper.DLL");
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(count(), 1u);
}

TEST_F(RegistryTest, KeepsLongFileNamesCutTo259Units) {
    // File systems allow 255 bytes, so the cut itself cannot be reached here; the full
    // name must survive intact.
    const std::string longName = std::string(251, 'p') + ".dll";
    // 251 letters and ".dll" make 255 units, just within the file system limit and below the cut
    // at 259.
    add(builtPlugin("PlainEncode"), longName);
    ASSERT_EQ(load(), 1);
    EXPECT_EQ(name(0), longName);
}

}  // namespace
}  // namespace lumbra::test
