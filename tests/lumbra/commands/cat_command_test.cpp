/*
 * Runs the cat command on small archives in a temporary folder and checks its exit code, its
 * output and its error text. The fixture fills a plug-in folder first; a test then builds an
 * archive with pack, or with packBytes when the bytes must be altered or are no archive, and hands
 * the returned path to cat. Both write the same a.pak, so the later call replaces the earlier
 * archive. The last test calls the command function directly, to give it an output stream that
 * fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "lumbra/commands/cat_command.h"
#include "tests/lumbra/run_lumbra.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::cli {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::bytesOf;
using test::contains;
using test::LumbraOutcome;

// Taking the whole range keeps the NUL inside binary, so a comparison covers what follows it too.
std::string textOf(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class CatCommandTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Line ends, a NUL and a Ctrl-Z: what a text-mode stream would change or stop at.
    const Bytes binary = [] {
        Bytes bytes = bytesOf("a\nb\r\nc\x1a");
        bytes.push_back(0);
        const Bytes noise = test::randomBytes(500, 3);
        bytes.insert(bytes.end(), noise.begin(), noise.end());
        return bytes;
    }();

    // Store and Not are all that can be decoded after this; the test of damaged entries relies on
    // Quenza having no plug-in here.
    void SetUp() override {
        fs::create_directory(dir / "plugins");
        fs::copy_file(test::builtPlugin("PlainEncode"), dir / "plugins/PlainEncode.dll");
        fs::copy_file(test::builtPlugin("InvertEncode"), dir / "plugins/InvertEncode.dll");
    }

    std::string pack(const std::vector<test::PackedEntry>& entries) {
        test::packArchive(dir / "a.pak", entries);
        return (dir / "a.pak").string();
    }
    std::string packBytes(const Bytes& bytes) {
        test::writeFile(dir / "a.pak", bytes);
        return (dir / "a.pak").string();
    }

    // The names go last and in the order given, since the output is checked against that order.
    LumbraOutcome cat(const std::string& archive, std::vector<std::string> names) {
        std::vector<std::string> arguments{"cat", "--plugins", (dir / "plugins").string(), archive};
        arguments.insert(arguments.end(), names.begin(), names.end());
        return test::runLumbra(arguments);
    }
};

TEST_F(CatCommandTest, WritesTheDecodedEntriesInTheOrderNamed) {
    const std::string archive = pack({test::storeEntry("readme", "txt", bytesOf("hello\n")),
                                      test::notEntry("data", "bin", binary),
                                      test::storeEntry("empty", "", {}),
                                      test::storeEntry("README", "TXT", bytesOf("second of the name"))});
    // Names match as extract's do: ignoring case, the first entry of a name wins.
    const auto run = cat(archive, {"data.bin", "Readme.TXT", "empty", "readme.txt."});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    // "empty" is found but adds no bytes, and "readme.txt." with its trailing dot still finds the
    // first readme, so hello comes twice and the fourth entry's text not at all.
    EXPECT_EQ(run.out, textOf(binary) + "hello\n" + "hello\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(CatCommandTest, WritesNothingWhenANameMatchesNoEntry) {
    const std::string archive = pack({test::storeEntry("readme", "txt", bytesOf("hello\n"))});
    // "readme" lacks the extension, so it does not match readme.txt. The one good name comes
    // first, so output written before all names were looked up would show.
    const auto run = cat(archive, {"readme.txt", "missing.txt", "readme"});
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "a.pak: no entry is named missing.txt\n")) << run.err;
    EXPECT_TRUE(contains(run.err, "a.pak: no entry is named readme\n")) << run.err;
}

TEST_F(CatCommandTest, LeavesOutAnEntryThatIsDamagedOrDoesNotDecode) {
    test::PackedEntry longer = test::storeEntry("longer", "txt", bytesOf("abc"));
    // Store keeps bytes as they are, so three stored bytes cannot give the ten recorded.
    longer.decodedSize = 10;
    test::PackedEntry unknown = test::storeEntry("unknown", "dat", bytesOf("abc"));
    unknown.encodeType = 9;
    // The reader decodes Quenza itself, but lumbra decodes what its plug-ins decode, and none
    // of those loaded here does.
    test::PackedEntry quenza = test::storeEntry("quenza", "dat", bytesOf("abc"));
    quenza.encodeType = 1;
    // The archive is built as sound.pak, changed in memory and only then written as a.pak.
    // damaged.txt has to stay the first entry for the changed byte to fall in its data.
    Bytes bytes = test::packArchive(dir / "sound.pak",
                                    {test::storeEntry("damaged", "txt", bytesOf("abc")), longer,
                                     unknown, quenza, test::storeEntry("ok", "txt", bytesOf("fine"))});
    bytes[16] ^= 0x01;  // the first stored byte of damaged.txt
    // ok.txt is named first and last and both copies must appear, so the faults in between do not
    // end the run.
    const auto run = cat(packBytes(bytes), {"ok.txt", "damaged.txt", "longer.txt", "unknown.dat", "quenza.dat", "ok.txt"});
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_EQ(run.out, "finefine");
    // Entry numbers count from 1 in archive order, so damaged.txt is entry 1 although it is named
    // second.
    EXPECT_TRUE(contains(run.err, "entry 1 \"damaged.txt\": not written: its data is damaged\n")) << run.err;
    EXPECT_TRUE(contains(run.err, "entry 2 \"longer.txt\": not written: The stored bytes do not decode to the recorded size.\n"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "entry 3 \"unknown.dat\": not written: no loaded plug-in decodes encode type Unknown (9)\n"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "entry 4 \"quenza.dat\": not written: no loaded plug-in decodes encode type Quenza\n"))
        << run.err;
}

#if defined(LUMBRA_TEST_HAVE_QUENZA)
// With the Quenza plug-in loaded its type is decoded again, through the plug-in.
TEST_F(CatCommandTest, QuenzaEntriesAreDecodedOnceAPluginDecodesThem) {
    fs::copy_file(test::builtPlugin("QuenzaEncode"), dir / "plugins/QuenzaEncode.dll");
    // "abc", then a match of 9 bytes 3 back.
    test::PackedEntry quenza = test::storeEntry("abc4", "qz", {0, 0, 0, 0x10, 'a', 'b', 'c', 0x82});
    quenza.encodeType = 1;
    // The four flag bytes, low byte first, make 0x10000000, whose bits from the top are 0, 0, 0,
    // 1: three literals, then the match. That gives 3 + 9 = 12 bytes.
    quenza.decodedSize = 12;
    const auto run = cat(pack({quenza}), {"abc4.qz"});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    EXPECT_EQ(run.out, "abcabcabcabc");
}
#endif

// A readable file that is no archive ends as a fault; one that cannot be opened, as in the next
// test, is an error.
TEST_F(CatCommandTest, ArchiveWithoutItsTableHasNoEntryToWrite) {
    const auto run = cat(packBytes(bytesOf("plain text")), {"readme.txt"});
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "does not start with \"Lumbra\"")) << run.err;
}

TEST_F(CatCommandTest, UsageAndFileErrors) {
    const std::string archive = pack({test::storeEntry("readme", "txt", bytesOf("hello\n"))});
    fs::create_directory(dir / "none");
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"no archive", {"cat"}},
        {"no entry", {"cat", archive}},
        {"an unknown option", {"cat", "--force", archive, "readme.txt"}},
        {"a folder without plug-ins", {"cat", "--plugins", (dir / "none").string(), archive, "readme.txt"}},
        {"a missing archive", {"cat", (dir / "missing.pak").string(), "readme.txt"}},
        {"a folder as the archive", {"cat", dir.path().string(), "readme.txt"}},
    };
    for (const auto& c : cases) {
        const auto run = test::runLumbra(c.arguments);
        EXPECT_EQ(run.code, kExitError) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err, "") << c.what;
    }
}

// A closed pipe or a full disk: the bytes did not arrive, so success would be a lie.
TEST_F(CatCommandTest, OutputThatTakesNoBytesIsAnError) {
    const std::string archive = pack({test::storeEntry("readme", "txt", bytesOf("hello\n"))});
    // A stream without a buffer is bad from the start, so every write to it fails.
    std::ostream refusing(nullptr);
    std::ostringstream err;
    const CatRequest request{archive, {"readme.txt"}, (dir / "plugins").string()};
    EXPECT_EQ(runCatCommand(request, refusing, err), kExitError);
    EXPECT_TRUE(contains(err.str(), "writing to standard output failed")) << err.str();
}

}  // namespace
}  // namespace lumbra::cli
