/*
 * Runs the command-line tool's list, test and extract commands from end to end, and unpack where
 * the plug-in folder is unusable. A test packs entries into an archive in a temporary folder, runs
 * a command on it, and compares the exit code, the text on both streams and the files on disk. The
 * fixture's helpers turn entries or raw bytes into an archive path and that path into a command
 * line. Damage is made by flipping bytes after packing, so the recorded CRCs no longer fit; a
 * wrong size or type is set in the entry before packing, so they still do. The thread comparison
 * calls the command functions directly instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <set>

#include "common/crc16.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "lumbra/commands/extract_command.h"
#include "lumbra/commands/test_command.h"
#include "tests/support/archive_builder.h"
#include "tests/lumbra/run_lumbra.h"
#include "tests/lumbra/time_zone.h"
#include "tests/support/environment_variable.h"
#include "tests/support/plugin_library.h"
#include "tests/support/scripted_syncs.h"
#include "tests/support/temp_dir.h"

namespace lumbra::cli {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::contains;
using test::filesIn;
using test::bytesOf;
using test::LumbraOutcome;
using test::PackedEntry;

// The times count 100 ns ticks from 1601-01-01 UTC. For kTime1, 128166372000000000 / 10^7 is
// 12816637200 s; less the 11644473600 s between 1601 and 1970 that leaves Unix time 1172163600,
// the date given here.
constexpr uint64_t kTime1 = 128166372000000000;  // 2007-02-22 17:00:00 UTC
constexpr uint64_t kTime2 = 133500000001234567;  // 2024-01-20, with 100 ns ticks
constexpr uint64_t kTime3 = 116444736000000000;  // 1970-01-01

// "曲ソ": the trail byte of "ソ" is 0x5C, the ASCII backslash.
const std::string kJapaneseName = "\x8B\xC8\x83\x5C";

// A time that cannot be read becomes 0. None of the kTime constants is 0, so a missing file shows
// up as a failed comparison instead of an exception.
uint64_t lastWriteTimeOf(const fs::path& path) {
    return platform::lastWriteTime(platform::utf8ToUtf16(path.string())).value_or(0);
}

// Formats a CRC-16 the way the CRC column of the listing shows it: upper case and padded with
// zeros to four digits. Empty input gives FFFF, as the row for the entry "empty" expects.
std::string crcHex(const Bytes& bytes) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", crc16(std::as_bytes(std::span(bytes))));
    return text;
}

// Googletest builds a new fixture for each test, so tests share neither the folder nor the
// plug-ins and may delete or damage both. The "out" folder is deliberately not created here:
// several tests check that a command which fails early has not made it either.
class ArchiveCommandsTest : public ::testing::Test {
protected:
    // Declared first, so it is destroyed after the other members.
    test::TempDir dir;
    // The expected listings are written in UTC. Fixing the zone keeps them the same on a machine
    // with any local time.
    test::TimeZone utc{"UTC0"};
    const Bytes binary = test::randomBytes(1000, 7);

    // The plug-ins are copied, not used where they were built, because some tests empty the folder
    // or add to it. Neither copy decodes Fennick or Quenza data: one test relies on the first, and
    // the Quenza tests add their own plug-in.
    void SetUp() override {
        fs::create_directory(dir / "plugins");
        fs::copy_file(test::builtPlugin("PlainEncode"), dir / "plugins/PlainEncode.dll");
        fs::copy_file(test::builtPlugin("InvertEncode"), dir / "plugins/InvertEncode.dll");
    }

    std::string pluginFolder() const { return (dir / "plugins").string(); }

    // Order and sizes matter to the tests that damage bytes. Data starts at byte 16 and each entry
    // starts on a multiple of 16, so the 12 bytes of readme.txt are followed by 4 of padding and
    // data.bin starts at byte 32. The third entry has neither data nor extension, and the fourth
    // has a backslash byte inside a character, which must not count as a path separator.
    std::vector<PackedEntry> sampleEntries() const {
        return {test::storeEntry("readme", "txt", bytesOf("hello world\n"), kTime1),
                test::notEntry("data", "bin", binary, kTime2),
                test::storeEntry("empty", "", {}, kTime3),
                test::storeEntry(kJapaneseName, "txt", bytesOf("japanese"), kTime1)};
    }

    // Returns the path as a string, ready to be used as a command-line argument.
    std::string pack(const std::string& name, const std::vector<PackedEntry>& entries) {
        test::packArchive(dir / name, entries);
        return (dir / name).string();
    }
    // Writes the bytes as they are and recomputes no CRC, so a flipped bit stays detectable.
    std::string packBytes(const std::string& name, const Bytes& bytes) {
        test::writeFile(dir / name, bytes);
        return (dir / name).string();
    }

    // Sharing its name with the namespace is harmless: the lookup of a name before :: ignores
    // functions, so test::runLumbra still finds the namespace.
    LumbraOutcome test(std::vector<std::string> archives) {
        std::vector<std::string> arguments{"test", "--plugins", pluginFolder()};
        arguments.insert(arguments.end(), archives.begin(), archives.end());
        return test::runLumbra(arguments);
    }
    // The extra arguments come last and may be options or the names of entries to extract. The
    // output folder is the same on each call, so a test that extracts twice must remove it unless
    // it wants to meet the files of the first run.
    LumbraOutcome extract(const std::string& archive, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments{"extract", archive, "--plugins", pluginFolder(),
                                           "-o", (dir / "out").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return test::runLumbra(arguments);
    }
};

TEST_F(ArchiveCommandsTest, ListShowsEveryEntryAndTheTotals) {
    const auto run = test::runLumbra({"list", pack("a.pak", sampleEntries())});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    // The CRC column covers the stored bytes, not the decoded ones, so the expected value is taken
    // from the encoded form of the data.
    const std::string dataCrc = crcHex(test::notEntry("", "", binary).stored);
    // The whole text is compared, so column widths count too. The totals add up as 12 + 1000 + 0 +
    // 8 = 1020. An entry with no data shows "-" because 0 / 0 has no ratio, and times are cut to
    // whole seconds, which hides the 1234567 ticks at the end of kTime2.
    EXPECT_EQ(run.out,
              "Name                      Type             Decoded      Stored   Ratio  CRC   Last written\n"
              "readme.txt                Store                 12          12  100.0%  " + crcHex(bytesOf("hello world\n")) + "  2007-02-22T17:00:00\n"
              "data.bin                  Not                 1000        1000  100.0%  " + dataCrc + "  2024-01-17T21:20:00\n"
              "empty                     Store                  0           0       -  FFFF  1970-01-01T00:00:00\n"
              "曲ソ.txt                  Store                  8           8  100.0%  " + crcHex(bytesOf("japanese")) + "  2007-02-22T17:00:00\n"
              "4 entries                                     1020        1020  100.0%\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ArchiveCommandsTest, ListShowsTheTableThenTheFaults) {
    Bytes bytes = test::packArchive(dir / "a.pak", sampleEntries());
    // One flipped bit gives two faults: the entry's own CRC no longer fits, and neither does the
    // closing CRC-16 in the last two bytes of the archive.
    bytes[16] ^= 0x01;  // first byte of readme.txt
    const auto run = test::runLumbra({"list", packBytes("damaged.pak", bytes)});
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_TRUE(contains(run.out, "readme.txt")) << run.out;
    EXPECT_TRUE(contains(run.err, "damaged.pak: entry 1 \"readme.txt\", byte 16: the stored bytes give CRC-16"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "byte " + std::to_string(bytes.size() - 2) + ": the closing CRC-16"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "damaged.pak: 2 faults (")) << run.err;

    // Packs afresh because the buffer still holds the first damage. Flipping a bit of the last
    // byte touches only the closing CRC, so exactly one fault remains and the singular "1 fault"
    // is checked.
    bytes = test::packArchive(dir / "a.pak", sampleEntries());
    bytes.back() ^= 0x01;
    const auto one = test::runLumbra({"list", packBytes("closing.pak", bytes)});
    EXPECT_EQ(one.code, kExitFaults);
    EXPECT_TRUE(contains(one.err, "closing.pak: 1 fault (")) << one.err;
}

// The name column lines up on a terminal whatever the code page makes of a name's bytes.
TEST_F(ArchiveCommandsTest, ListAlignsNamesByTheirWidthOnATerminal) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the process's ANSI code page is the archive code page";
#endif
    // The names below are UTF-8 literals, so the archive has to be read as UTF-8. The variable
    // must be set before the command runs and is restored when the test ends.
    const test::ScopedEnvironmentVariable utf8("LUMBRA_CODEPAGE", "UTF-8");
    const auto run = test::runLumbra(
        {"list", pack("utf8.pak", {test::storeEntry("歌詞", "txt", bytesOf("a"), kTime1),
                                   test::storeEntry("ｳﾀ", "txt", bytesOf("a"), kTime1),
                                   test::storeEntry("Ωμέγα", "", bytesOf("a"), kTime1)})});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    // The name column is 26 cells wide. "歌詞.txt" takes 2 + 2 + 4 = 8 cells and needs 18 blanks,
    // the half-width "ｳﾀ.txt" takes 6 and needs 20, and "Ωμέγα" takes 5 and needs 21. Padding by
    // bytes or by characters would misplace at least one of them.
    const std::string rest = "Store                  1           1  100.0%  " + crcHex(bytesOf("a")) +
                             "  2007-02-22T17:00:00\n";
    EXPECT_TRUE(contains(run.out, "\n歌詞.txt" + std::string(18, ' ') + rest)) << run.out;
    EXPECT_TRUE(contains(run.out, "\nｳﾀ.txt" + std::string(20, ' ') + rest)) << run.out;
    EXPECT_TRUE(contains(run.out, "\nΩμέγα" + std::string(21, ' ') + rest)) << run.out;
}

TEST_F(ArchiveCommandsTest, AnUnknownCodePageIsSaidBeforeAnyCommandRuns) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the process's ANSI code page is the archive code page";
#endif
    const std::string archive = pack("a.pak", sampleEntries());
    const test::ScopedEnvironmentVariable unknown("LUMBRA_CODEPAGE", "NO-SUCH-CODE-PAGE");
    // The three commands run while the list is being built, before the first pass of the loop, so
    // all of them see the bad variable.
    for (const auto& run : {test::runLumbra({"list", archive}), test({archive}), extract(archive)}) {
        EXPECT_EQ(run.code, kExitError);
        EXPECT_TRUE(contains(run.err, "lumbra: LUMBRA_CODEPAGE names \"NO-SUCH-CODE-PAGE\", which is not an encoding"))
            << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(ArchiveCommandsTest, ListOfSomethingElse) {
    const auto text = test::runLumbra({"list", packBytes("text.pak", bytesOf("plain text"))});
    // A readable file that is not an archive counts as a faulty archive. A path that cannot be
    // read, or the wrong number of arguments, is an error of the call and gives kExitError.
    EXPECT_EQ(text.code, kExitFaults);
    EXPECT_EQ(text.out, "") << "no table without the entry table";
    EXPECT_TRUE(contains(text.err, "does not start with \"Lumbra\"")) << text.err;

    EXPECT_EQ(test::runLumbra({"list", (dir / "missing.pak").string()}).code, kExitError);
    EXPECT_EQ(test::runLumbra({"list", dir.path().string()}).code, kExitError) << "a folder";
    EXPECT_EQ(test::runLumbra({"list"}).code, kExitError);
    EXPECT_EQ(test::runLumbra({"list", "a.pak", "b.pak"}).code, kExitError);
}

TEST_F(ArchiveCommandsTest, TestSaysOkForEachSoundArchive) {
    const std::string sample = pack("a.pak", sampleEntries());
    // An archive without entries is still sound, and its count is printed as 0.
    const std::string empty = pack("empty.pak", {});
    const auto run = test(std::vector<std::string>{sample, empty});
    EXPECT_EQ(run.code, kExitSound) << run.err;
    EXPECT_EQ(run.out, sample + ": OK (4 entries)\n" + empty + ": OK (0 entries)\n");
}

TEST_F(ArchiveCommandsTest, TestReportsEachFaultAndEndsWithTheWorstCode) {
    Bytes bytes = test::packArchive(dir / "a.pak", sampleEntries());
    // The index is 16 bytes of header, 16 for readme.txt with its padding, and 5 into data.bin:
    // byte 37. The message names byte 32, where the entry's data starts, because a CRC tells that
    // something in the data changed but not where.
    bytes[16 + 16 + 5] ^= 0xFF;  // inside data.bin
    const std::string damaged = packBytes("damaged.pak", bytes);
    const std::string sound = pack("sound.pak", sampleEntries());

    const auto faults = test({sound, damaged});
    EXPECT_EQ(faults.code, kExitFaults);
    EXPECT_TRUE(contains(faults.out, sound + ": OK (4 entries)\n")) << faults.out;
    // The test command writes its faults to standard output, as the result asked for, while list
    // and extract write them to the error stream.
    EXPECT_TRUE(contains(faults.out, damaged + ": entry 2 \"data.bin\", byte 32: the stored bytes give"))
        << faults.out;
    EXPECT_TRUE(contains(faults.out, damaged + ": 2 faults\n")) << faults.out;

    // The unreadable file stands between a damaged and a sound one. This shows that kExitError
    // outranks kExitFaults whatever comes before it, and that the archives after it are still
    // tested.
    const auto missing = test({damaged, (dir / "missing.pak").string(), sound});
    EXPECT_EQ(missing.code, kExitError);
    EXPECT_TRUE(contains(missing.out, sound + ": OK")) << "goes on after a file it cannot read";
}

TEST_F(ArchiveCommandsTest, TestDecodesEveryEntryThroughThePlugins) {
    // A Store entry whose record claims more than its data decodes to, a Fennick entry and an
    // entry of a type no codec has: the reader cannot see these, decoding does.
    PackedEntry longer = test::storeEntry("longer", "txt", bytesOf("abc"));
    longer.decodedSize = 10;
    PackedEntry fennick = test::storeEntry("fennick", "dat", bytesOf("abc"));
    fennick.encodeType = 2;
    PackedEntry unknown = test::storeEntry("unknown", "dat", bytesOf("abc"));
    unknown.encodeType = 9;
    // Changing the fields before packing keeps the CRCs right. Each entry holds at most 3 bytes
    // and takes up 16 with padding, hence bytes 16, 32 and 48 in the messages.
    const std::string path = pack("a.pak", {longer, fennick, unknown, test::storeEntry("fine", "", bytesOf("x"))});

    const auto run = test({path});
    EXPECT_EQ(run.code, kExitFaults);
    // Comparing the whole output also proves that the fourth entry, which decodes, is not
    // mentioned.
    EXPECT_EQ(run.out,
              path + ": entry 1 \"longer.txt\", byte 16: the stored data decodes to 3 bytes, but the record says 10\n" +
              path + ": entry 2 \"fennick.dat\", byte 32: no loaded plug-in decodes encode type Fennick\n" +
              path + ": entry 3 \"unknown.dat\", byte 48: no loaded plug-in decodes encode type Unknown (9)\n" +
              path + ": 3 faults\n");
}

// Without plug-ins nothing can be decoded; that is the command's setup, not the archive's fault.
TEST_F(ArchiveCommandsTest, APluginFolderThatGivesNoPluginIsAUsageError) {
    const std::string archive = pack("a.pak", sampleEntries());
    const std::vector<std::pair<std::string, std::function<void()>>> folders{
        {"missing", [&] { fs::remove_all(dir / "plugins"); }},
        {"empty", [] {}},
        {"without a usable plug-in", [&] { test::writeFile(dir / "plugins/Broken.dll", bytesOf("not a library")); }},
    };
    for (const auto& [what, prepare] : folders) {
        // Each case starts from an empty folder, so nothing prepared for one case reaches the
        // next. The "missing" case then removes the folder again.
        fs::remove_all(dir / "plugins");
        fs::create_directory(dir / "plugins");
        prepare();
        const auto unpack = test::runLumbra(
            {"unpack", archive, "--plugins", pluginFolder(), "-o", (dir / "unpacked").string()});
        for (const auto& run : {test({archive}), extract(archive), unpack}) {
            EXPECT_EQ(run.code, kExitError) << what;
            EXPECT_TRUE(contains(run.err, "lumbra: no plug-ins in " + pluginFolder())) << what << ": " << run.err;
            EXPECT_EQ(run.out, "") << what;
        }
        // The plug-ins have to be loaded before the output folder is created; otherwise a mere
        // usage error would leave an empty folder behind.
        EXPECT_FALSE(fs::exists(dir / "out")) << what << ": extract made its folder";
        EXPECT_FALSE(fs::exists(dir / "unpacked")) << what << ": unpack made its folder";
    }
}

// Without the sync the files must be the same: only when they reach the disk differs.
TEST_F(ArchiveCommandsTest, ExtractWritesEveryEntryWithItsTime) {
    const std::string path = pack("a.pak", sampleEntries());
    // The first element spells out its type so that the list's element type can be deduced; the
    // bare braces after it could not supply one.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--no-sync"}}) {
        const std::string how = options.empty() ? "synced" : "not synced";
        // Without this the second round would meet the files of the first and refuse to replace
        // them.
        fs::remove_all(dir / "out");
        const auto run = extract(path, options);
        ASSERT_EQ(run.code, kExitSound) << how << ": " << run.err;
        EXPECT_EQ(run.out, "extracted 4 of 4 entries to " + (dir / "out").string() + "\n") << how;
        const fs::path out = dir / "out";
        // The exact set is compared, so a leftover file of any other name fails the test.
        EXPECT_EQ(filesIn(out), (std::set<std::string>{"readme.txt", "data.bin", "empty", "曲ソ.txt"}))
            << how << ": no temporary file stays behind";
        EXPECT_EQ(test::readFile(out / "readme.txt"), bytesOf("hello world\n")) << how;
        EXPECT_EQ(test::readFile(out / "data.bin"), binary) << how;
        EXPECT_EQ(test::readFile(out / "empty"), Bytes{}) << how;
        EXPECT_EQ(test::readFile(out / test::utf8Path("曲ソ.txt")), bytesOf("japanese")) << how;
        EXPECT_EQ(lastWriteTimeOf(out / "readme.txt"), kTime1) << how;
        EXPECT_EQ(lastWriteTimeOf(out / "data.bin"), kTime2) << how << ": to the 100 ns";
        EXPECT_EQ(lastWriteTimeOf(out / "empty"), kTime3) << how;
    }
}

// What a file manager's "extract here" runs: the folder comes from the archive's own path, not
// from the current folder.
TEST_F(ArchiveCommandsTest, ExtractBesideWritesIntoAFolderNamedAfterTheArchive) {
    fs::create_directories(dir / "songs");
    // The name has two dots: only the last extension is dropped, so the folder becomes "曲.v2" and
    // not "曲".
    const fs::path archive = dir.path() / test::utf8Path("songs/曲.v2.pak");
    fs::rename(pack("packed.pak", sampleEntries()), archive);
    // Goes through UTF-16 because path::string() would give the name in the process's code page on
    // Windows, while the tool is handed UTF-8.
    const std::string path = platform::utf16ToUtf8(archive.u16string());
    const auto run = test::runLumbra({"extract", "--beside", path, "--plugins", pluginFolder()});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    const fs::path folder = dir.path() / test::utf8Path("songs/曲.v2");
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"readme.txt", "data.bin", "empty", "曲ソ.txt"}));
    EXPECT_EQ(test::readFile(folder / "data.bin"), binary);

    const auto both = test::runLumbra(
        {"extract", "--beside", "-o", (dir / "out").string(), path, "--plugins", pluginFolder()});
    EXPECT_EQ(both.code, kExitError);
    EXPECT_TRUE(contains(both.err, "either --output or --beside")) << both.err;
    EXPECT_FALSE(fs::exists(dir / "out"));

    // Without an extension the folder's name would be the archive's own: nothing is written.
    const std::string bare = pack("bare", sampleEntries());
    const auto clash = test::runLumbra({"extract", "--beside", bare, "--plugins", pluginFolder()});
    EXPECT_EQ(clash.code, kExitError);
    EXPECT_FALSE(clash.err.empty());
    EXPECT_TRUE(fs::is_regular_file(dir / "bare")) << "the archive itself is left alone";
}

TEST_F(ArchiveCommandsTest, ExtractOnlyTheNamedEntries) {
    const std::string path = pack("a.pak", sampleEntries());
    const auto some = extract(path, {"data.bin", "曲ソ.txt"});
    ASSERT_EQ(some.code, kExitSound) << some.err;
    EXPECT_EQ(filesIn(dir / "out"), (std::set<std::string>{"data.bin", "曲ソ.txt"}));

    // The output folder still exists from the run above, so the check looks for readme.txt itself.
    // That entry is in the archive and was asked for, yet it is not written: the names are all
    // checked before the first file is.
    const auto unknown = extract(path, {"readme.txt", "nothing.txt"});
    EXPECT_EQ(unknown.code, kExitError);
    EXPECT_TRUE(contains(unknown.err, "no entry is named nothing.txt")) << unknown.err;
    EXPECT_FALSE(fs::exists(dir / "out/readme.txt")) << "nothing is written after a usage error";
}

TEST_F(ArchiveCommandsTest, ExtractKeepsExistingFilesUnlessForced) {
    const std::string path = pack("a.pak", sampleEntries());
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--no-sync"}}) {
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        test::writeFile(dir / "out/readme.txt", "mine");
        // A folder stands where data.bin should go, so that entry fails in both runs below, with
        // -f and without.
        fs::create_directory(dir / "out/data.bin");

        const auto kept = extract(path, options);
        EXPECT_EQ(kept.code, kExitError);
        EXPECT_TRUE(contains(kept.err, "entry 1 \"readme.txt\": not extracted: a file of that name exists"))
            << kept.err;
        EXPECT_EQ(test::readFile(dir / "out/readme.txt"), bytesOf("mine"));
        EXPECT_TRUE(fs::exists(dir / "out/empty")) << "the others are extracted";

        std::vector<std::string> force = options;
        force.push_back("-f");
        // Runs in the folder the first call has filled, so "empty" exists by now and is replaced
        // too. The exit code is still kExitError, only because of the folder.
        const auto forced = extract(path, force);
        EXPECT_EQ(forced.code, kExitError) << "a folder is never replaced";
        EXPECT_TRUE(contains(forced.err, "a folder of that name exists")) << forced.err;
        EXPECT_EQ(test::readFile(dir / "out/readme.txt"), bytesOf("hello world\n"));
        EXPECT_TRUE(fs::is_directory(dir / "out/data.bin"));
    }
}

TEST_F(ArchiveCommandsTest, ExtractRefusesNamesThatCouldLeaveTheFolder) {
    // Both kinds of slash are refused on each platform, so an archive extracts alike everywhere. A
    // device name is refused even with an extension, since Windows takes "CON.txt" for the console
    // as well.
    const std::string path = pack("a.pak", {test::storeEntry("../evil", "sh", bytesOf("x")),
                                            test::storeEntry("sub/file", "txt", bytesOf("x")),
                                            test::storeEntry("..\\win", "txt", bytesOf("x")),
                                            test::storeEntry("CON", "txt", bytesOf("x")),
                                            test::storeEntry("", "", bytesOf("x")),
                                            test::storeEntry("ok", "txt", bytesOf("fine"))});
    const auto run = extract(path);
    // Bad names are faults of the archive, not of the call, and they do not stop the remaining
    // entries: ok.txt is still written.
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{"ok.txt"});
    // This is where "../evil.sh" would land, one level above the output folder.
    EXPECT_FALSE(fs::exists(dir / "evil.sh"));
    for (const char* expected :
         {"entry 1 \"../evil.sh\": not extracted: its name contains a path separator",
          "entry 2 \"sub/file.txt\": not extracted: its name contains a path separator",
          "entry 3 \"..\\win.txt\": not extracted: its name contains a path separator",
          "entry 4 \"CON.txt\": not extracted: its name is a device name",
          "entry 5 \"\": not extracted: its name is empty"}) {
        EXPECT_TRUE(contains(run.err, expected)) << expected << "\n" << run.err;
    }
}

// The second name differs only in ASCII case. It is refused even where the file system could hold
// both, so the result does not depend on the platform, and the first entry wins.
TEST_F(ArchiveCommandsTest, ExtractRefusesASecondEntryOfTheSameName) {
    const auto run = extract(pack("a.pak", {test::storeEntry("same", "txt", bytesOf("first")),
                                            test::storeEntry("SAME", "TXT", bytesOf("second"))}));
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_TRUE(contains(run.err, "entry 2 \"SAME.TXT\": not extracted: an earlier entry has the same name"))
        << run.err;
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{"same.txt"});
    EXPECT_EQ(test::readFile(dir / "out/same.txt"), bytesOf("first"));
}

// On Windows, and on any file system that ignores case, these pairs name one file: the second
// would replace the first. Case pairs outside ASCII are valid CP932 too.
TEST_F(ArchiveCommandsTest, ExtractRefusesANameTheFileSystemTakesForAnEarlierOne) {
    // In the last two pairs the second name already contains its extension, so its own extension
    // is empty and no further dot is added: "a" with "txt" gives "a.txt", while "a.txt." stays as
    // it is. Windows drops trailing dots and blanks, so both name one file.
    struct Pair {
        const char* label;
        std::string first;   // name bytes in CP932, extension "txt" unless said
        std::string second;
        std::string secondExtension = "txt";
    };
    // The names have to be compared as characters, not as bytes: the two Roman numerals do not
    // even share a lead byte, 0x87 against 0xFA.
    const std::vector<Pair> pairs{
        {"full-width", "\x82\x60", "\x82\x81"},                      // "Ａ" and "ａ"
        {"Greek", "\x83\x9F", "\x83\xBF"},                           // "Α" and "α"
        {"Cyrillic", "\x84\x40", "\x84\x70"},                        // "А" and "а"
        {"Roman numeral", "\x87\x54", "\xFA\x40"},                   // "Ⅰ" and "ⅰ"
        {"trailing dot", "a", "a.txt.", ""},                         // "a.txt" and "a.txt."
        {"trailing blank", "b", "b.txt ", ""},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.label);
        fs::remove_all(dir / "out");
        // The archive is packed again under the same name for each pair; only the output folder
        // needs clearing.
        const auto run = extract(pack("a.pak", {test::storeEntry(pair.first, "txt", bytesOf("first")),
                                                test::storeEntry(pair.second, pair.secondExtension,
                                                                 bytesOf("second"))}));
        EXPECT_EQ(run.code, kExitFaults);
        EXPECT_TRUE(contains(run.err, "entry 2 \"")) << run.err;
        EXPECT_TRUE(contains(run.err, "not extracted: an earlier entry has the same name")) << run.err;
        EXPECT_EQ(filesIn(dir / "out").size(), 1u);
        EXPECT_TRUE(contains(run.out, "extracted 1 of 2 entries")) << run.out;
    }
}

TEST_F(ArchiveCommandsTest, ExtractMatchesNamedEntriesAsTheFileSystemDoes) {
    const std::string path = pack("a.pak", {test::storeEntry("\x82\x60", "txt", bytesOf("A")),  // "Ａ.txt"
                                            test::storeEntry("other", "txt", bytesOf("o"))});
    // The name asked for differs in case, both in a full-width letter and in the ASCII extension.
    // The file gets the archive's spelling, not the one typed.
    const auto run = extract(path, {"ａ.TXT"});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{"Ａ.txt"});
}

TEST_F(ArchiveCommandsTest, ExtractLeavesNoFileForADamagedOrUndecodableEntry) {
    PackedEntry longer = test::storeEntry("longer", "txt", bytesOf("abc"));
    longer.decodedSize = 10;
    Bytes bytes = test::packArchive(dir / "a.pak", {test::storeEntry("damaged", "txt", bytesOf("abc")),
                                                    longer, test::storeEntry("ok", "txt", bytesOf("fine"))});
    // Flips a bit in the first data byte of the first entry. The second entry's CRC stays right,
    // so its wrong size comes to light only when it is decoded.
    bytes[16] ^= 0x01;
    const auto run = extract(packBytes("damaged.pak", bytes));
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{"ok.txt"});
    // The damaged entry is reported twice: once by the check of the archive, with the byte, and
    // once by the extraction, saying that no file was written for it.
    EXPECT_TRUE(contains(run.err, "entry 1 \"damaged.txt\", byte 16: the stored bytes give")) << run.err;
    EXPECT_TRUE(contains(run.err, "entry 1 \"damaged.txt\": not extracted: its data is damaged")) << run.err;
    EXPECT_TRUE(contains(run.err, "entry 2 \"longer.txt\": not extracted: the stored data decodes to 3 bytes"))
        << run.err;
}

// Exit code 0 promises that a power failure loses nothing: the last sync comes after the last
// name. A sync that fails is an error, before the names (nothing is named) or after them.
TEST_F(ArchiveCommandsTest, ExtractEndsWithAnErrorWhenASyncFails) {
    const std::string path = pack("a.pak", sampleEntries());
    const std::set<std::string> all{"readme.txt", "data.bin", "empty", "曲ソ.txt"};
    const fs::path out = dir / "out";
    struct Case {
        const char* what;
        bool failBeforeNames;
        bool failAfterNames;
        ExitCode code;
        const char* said;
        std::set<std::string> files;
    };
    // An empty "said" matches any text, so the successful case makes no demand on the error
    // output. When the sync before the names fails, no file may remain, not even a temporary one;
    // when the one after the names fails, the files stay, but the exit code no longer vouches for
    // them.
    const Case cases[] = {
        {"every sync succeeds", false, false, kExitSound, "", all},
        {"the sync before the names fails", true, false, kExitError,
         "entry 1 \"readme.txt\": not extracted: writing", {}},
        {"the sync after the names fails", false, true, kExitError,
         "entry 1 \"readme.txt\": the file system failed to make its name durable", all},
    };
    for (const Case& c : cases) {
        fs::remove_all(out);
        std::set<std::string> atLastSync;
        // Called in place of each sync; the result says whether that sync succeeds. Whether
        // readme.txt has its final name tells the two phases apart. The set is overwritten on each
        // call, so after the run it holds what the last sync saw. The object must stay alive while
        // extract runs.
        test::ScriptedSyncs syncs([&](int) {
            atLastSync = test::namedFilesIn(out);
            return atLastSync.contains("readme.txt") ? !c.failAfterNames : !c.failBeforeNames;
        });
        const auto run = extract(path);
        EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err;
        EXPECT_TRUE(contains(run.err, c.said)) << c.what << ": " << run.err;
        EXPECT_EQ(filesIn(out), c.files) << c.what;
        // Skipped when nothing was named, as there are then no names for the last sync to cover.
        if (!c.files.empty()) {
            EXPECT_EQ(atLastSync, c.files) << c.what << ": the last sync saw every name";
        }
    }
}

// Entries of very different sizes finish decoding out of order on many threads; among them a
// damaged entry, one that does not decode and one whose file exists already.
TEST_F(ArchiveCommandsTest, ExtractAndTestSayAndWriteTheSameOnAnyNumberOfThreads) {
    std::vector<PackedEntry> entries;
    std::vector<Bytes> contents;
    for (int i = 0; i < 24; ++i) {
        // Entries 0, 5, 10, 15 and 20 hold 300000 bytes and the others 10 + i, so small entries
        // finish long before a large one that precedes them.
        contents.push_back(test::randomBytes(i % 5 == 0 ? 300000 : 10 + i, static_cast<uint32_t>(i)));
        const std::string name = "file" + std::to_string(i);
        // Each time is shifted by its index in ticks, so a time given to the wrong file is
        // noticed.
        entries.push_back(i % 2 ? test::notEntry(name, "bin", contents.back(), kTime1 + i)
                                : test::storeEntry(name, "bin", contents.back(), kTime2 + i));
    }
    // The record now claims 22 bytes while the data decodes to 21, which the CRC cannot show.
    entries[11].decodedSize += 1;
    Bytes bytes = test::packArchive(dir / "a.pak", entries);
    // The plain content can be found in the archive only because entry 10 has an even index and is
    // stored as it is; an odd one is encoded and its content would not be found.
    const auto damaged = std::search(bytes.begin(), bytes.end(), contents[10].begin(), contents[10].end());
    ASSERT_NE(damaged, bytes.end());
    damaged[1000] ^= 0x01;
    const std::string path = packBytes("mixed.pak", bytes);
    const fs::path out = dir / "out";

    struct Run {
        ExitCode extractCode, testCode;
        std::string extractOut, extractErr, testOut, testErr;
        std::map<std::string, std::pair<Bytes, uint64_t>> files;
    };
    // Prepares the same starting folder each time, then extracts and tests the archive. The
    // commands are called directly because the thread count is passed as an argument here.
    const auto runWith = [&](unsigned threads, bool sync) {
        fs::remove_all(out);
        fs::create_directory(out);
        test::writeFile(out / "file7.bin", "mine");
        // A fixed time on the existing file makes its entry in the file map equal from run to run;
        // the current time would differ.
        platform::setLastWriteTime(platform::utf8ToUtf16((out / "file7.bin").string()), kTime3);
        Run run;
        std::ostringstream extractOut, extractErr, testOut, testErr;
        // The values are given by position, so a change to the order of the fields in
        // ExtractRequest has to be followed here.
        ExtractRequest request{path, out.string(), {}, false, pluginFolder(), threads, sync};
        run.extractCode = runExtractCommand(request, extractOut, extractErr);
        run.testCode = runTestCommand({path}, pluginFolder(), testOut, testErr, threads);
        run.extractOut = extractOut.str();
        run.extractErr = extractErr.str();
        run.testOut = testOut.str();
        run.testErr = testErr.str();
        for (const auto& name : filesIn(out)) {
            run.files[name] = {test::readFile(out / name), lastWriteTimeOf(out / name)};
        }
        return run;
    };

    // One thread with syncs is the reference the other runs are compared with. It is checked on
    // its own first, as runs that were all wrong in the same way would also agree.
    const Run one = runWith(1, true);
    EXPECT_EQ(one.extractCode, kExitError) << "a file was not replaced";
    EXPECT_EQ(one.testCode, kExitFaults);
    // file7.bin counts among the 22, since the file that was there before is kept.
    EXPECT_EQ(one.files.size(), 24u - 2u) << "all but the damaged and the undecodable entry";
    EXPECT_EQ(one.files.at("file7.bin").first, bytesOf("mine"));
    EXPECT_EQ(one.files.at("file5.bin").first, contents[5]);
    EXPECT_EQ(one.files.at("file5.bin").second, kTime1 + 5);
    EXPECT_TRUE(contains(one.extractErr, "entry 11 \"file10.bin\": not extracted: its data is damaged"))
        << one.extractErr;
    EXPECT_TRUE(contains(one.extractErr, "entry 8 \"file7.bin\": not extracted: a file of that name exists"))
        << one.extractErr;
    EXPECT_TRUE(contains(one.extractErr, "entry 12 \"file11.bin\": not extracted: the stored data decodes"))
        << one.extractErr;
    // Without the sync each file gets its name on the thread that wrote it.
    for (const auto& [threads, sync] : {std::pair{2u, true}, {7u, true}, {1u, false}, {2u, false}, {7u, false}}) {
        const Run many = runWith(threads, sync);
        const std::string how = std::to_string(threads) + (sync ? " threads" : " threads, no sync");
        EXPECT_EQ(many.extractCode, one.extractCode) << how;
        // The texts must match exactly, so messages have to come out in entry order and not in the
        // order in which threads finish.
        EXPECT_EQ(many.extractOut, one.extractOut) << how;
        EXPECT_EQ(many.extractErr, one.extractErr) << how;
        EXPECT_EQ(many.testCode, one.testCode) << how;
        EXPECT_EQ(many.testOut, one.testOut) << how;
        EXPECT_EQ(many.testErr, one.testErr) << how;
        EXPECT_TRUE(many.files == one.files) << how << " wrote other files";
    }
}

TEST_F(ArchiveCommandsTest, ExtractNothingFromAnArchiveWithoutItsTable) {
    Bytes bytes = test::packArchive(dir / "a.pak", sampleEntries());
    // Losing a single byte at the end is enough to make the entry table unusable. Extraction then
    // writes nothing at all, rather than guessing at entries, and does not create the folder.
    bytes.resize(bytes.size() - 1);
    const auto run = extract(packBytes("cut.pak", bytes));
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_TRUE(contains(run.err, "(1 missing)")) << run.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

#if defined(LUMBRA_TEST_HAVE_QUENZA)
// Takes the data already encoded, as no encoder is involved. The decoded bytes only supply the
// size for the record, so a test can pass any buffer of the wanted length to state a right or a
// wrong size.
PackedEntry quenzaEntry(std::string name, Bytes data, Bytes decoded) {
    PackedEntry entry = test::storeEntry(std::move(name), "qz", std::move(data));
    entry.encodeType = 1;
    entry.decodedSize = static_cast<uint32_t>(decoded.size());
    return entry;
}

// Returns the text joined to itself without a separator, so "abc" 100 times gives 300 bytes; zero
// times gives an empty buffer.
Bytes repeated(const std::string& text, size_t times) {
    Bytes bytes;
    for (size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Quenza data written by hand from the format's worked examples.
TEST_F(ArchiveCommandsTest, QuenzaEntriesAreDecodedByTheQuenzaPlugin) {
    // Has to be copied before the first command runs, since the fixture installs no plug-in for
    // this type.
    fs::copy_file(test::builtPlugin("QuenzaEncode"), dir / "plugins/QuenzaEncode.dll");
    // Put together in three steps: 4 bytes, the 16 digits as they are, then 3 more. These 23
    // stored bytes decode to 32.
    Bytes sixteenTwice{0x00, 0x80, 0x00, 0x00};
    const Bytes digits = bytesOf("0123456789ABCDEF");
    sixteenTwice.insert(sixteenTwice.end(), digits.begin(), digits.end());
    sixteenTwice.insert(sixteenTwice.end(), {0xEA, 0x10, 0x10});
    // Pairs each entry with the bytes it must decode to, since the entry itself keeps only their
    // number. The decoded sizes run from 12 to 70000 bytes, the last being more than a 16-bit
    // length can hold.
    const std::vector<std::pair<PackedEntry, Bytes>> examples{
        {quenzaEntry("abc4", {0, 0, 0, 0x10, 'a', 'b', 'c', 0x82}, bytesOf("abcabcabcabc")), bytesOf("abcabcabcabc")},
        {quenzaEntry("a20", {0, 0, 0, 0x40, 'a', 0xE0, 0x13}, repeated("a", 20)), repeated("a", 20)},
        {quenzaEntry("abc100", {0, 0, 0, 0x10, 'a', 'b', 'c', 0xF2, 0x29, 0x01}, repeated("abc", 100)),
         repeated("abc", 100)},
        {quenzaEntry("hex2", sixteenTwice, repeated("0123456789ABCDEF", 2)), repeated("0123456789ABCDEF", 2)},
        {quenzaEntry("river",
                     {0x00, 0x80, 0x00, 0x08, 0x4D, 0x69, 0x73, 0x73, 0x32, 0x70, 0x70, 0x69, 0x20, 0x72,
                      0x69, 0x76, 0x65, 0x72, 0x2C, 0x20, 0xAA, 0x13},
                     bytesOf("Mississippi river, Mississippi")),
         bytesOf("Mississippi river, Mississippi")},
        {quenzaEntry("zeros", {0, 0, 0, 0x60, 0x00, 0xF0, 0xFF, 0xFF, 0xF0, 0x70, 0x11}, Bytes(70000, 0)),
         Bytes(70000, 0)},
    };
    std::vector<PackedEntry> entries;
    for (const auto& [entry, decoded] : examples) entries.push_back(entry);
    const std::string path = pack("quenza.pak", entries);

    const auto tested = test({path});
    EXPECT_EQ(tested.code, kExitSound) << tested.out << tested.err;
    const auto extracted = extract(path);
    ASSERT_EQ(extracted.code, kExitSound) << extracted.err;
    // The test command compares only sizes and validity; the content is checked here, on the
    // extracted files.
    for (const auto& [entry, decoded] : examples) {
        EXPECT_EQ(test::readFile(dir / "out" / (entry.name + ".qz")), decoded) << entry.name;
    }
}

TEST_F(ArchiveCommandsTest, BadQuenzaDataIsReportedPerEntry) {
    fs::copy_file(test::builtPlugin("QuenzaEncode"), dir / "plugins/QuenzaEncode.dll");
    // Their CRCs are right: only decoding can tell.
    const std::string path = pack(
        "bad.pak", {quenzaEntry("cut", {0, 0, 0}, Bytes(1)),                       // inside a flag word
                    quenzaEntry("far", {0, 0, 0, 0x40, 'a', 0x41}, Bytes(6)),      // offset 2 after 1 byte
                    quenzaEntry("short", {0, 0, 0, 0x40, 'a', 0x40}, Bytes(5)),    // decodes to 6 bytes
                    quenzaEntry("fine", {0, 0, 0, 0x40, 'a', 0x40}, Bytes(6, 'a'))});
    const auto tested = test({path});
    EXPECT_EQ(tested.code, kExitFaults);
    EXPECT_EQ(tested.out,
              path + ": entry 1 \"cut.qz\", byte 16: the stored data is not valid Quenza data\n" +
              path + ": entry 2 \"far.qz\", byte 32: the stored data is not valid Quenza data\n" +
              path + ": entry 3 \"short.qz\", byte 48: the stored data decodes to 6 bytes, but the record says 5\n" +
              path + ": 3 faults\n");

    const auto extracted = extract(path);
    EXPECT_EQ(extracted.code, kExitFaults);
    // A bad entry does not stop the ones after it, and it leaves no partly decoded file.
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{"fine.qz"});
    EXPECT_EQ(test::readFile(dir / "out/fine.qz"), Bytes(6, 'a'));
}
#endif

}  // namespace
}  // namespace lumbra::cli
