// `lumbra unpack` and `lumbra diff` in this process, on archives the test writes itself. The
// round trip through the real packing tool is in lumbra_program_test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "lumbra/manager.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/terminal/file_time_text.h"
#include "lumbra/unpack/unpack_command.h"
#include "platform/file_status.h"
#include "platform/process_lock.h"
#include "platform/utf16.h"
#include "tests/support/archive_builder.h"
#include "tests/lumbra/run_lumbra.h"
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

// Counts 100 ns ticks since 1601 and falls on a whole second, 2007-02-22 17:00:00 UTC, so adding a
// few ticks gives a distinct time that still prints the same.
constexpr uint64_t kTime1 = 128166372000000000;
// The last seven digits are 0.1234567 s past a whole second, so a write time rounded to seconds or
// microseconds on its way to the disk would fail the comparisons.
constexpr uint64_t kTime2 = 133500000001234567;  // odd 100 ns units

// Builds the string from the raw bytes of the file, so the "\n" in an expected text has to match
// the byte on disk, and a zero byte would not cut the text short.
std::string textOf(const fs::path& path) {
    const Bytes bytes = test::readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Each test gets a fresh temporary folder with its own plug-ins and archives. The output folder is
// only named here and not created, so a test can tell from its absence that a run wrote nothing.
class UnpackCommandTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Initialised from dir, so it has to stay declared after it: members are built in the order of
    // declaration.
    const fs::path out = dir / "out";

    void SetUp() override {
        // The runs load their plug-ins from this folder alone through --plugins. A test that needs
        // another encoder copies it in before it unpacks, as the thread test does.
        fs::create_directory(dir / "plugins");
        fs::copy_file(test::builtPlugin("PlainEncode"), dir / "plugins/PlainEncode.dll");
        fs::copy_file(test::builtPlugin("InvertEncode"), dir / "plugins/InvertEncode.dll");
    }

    // Returns the path as the very string handed to the command, since messages quote it back and
    // the tests match on that. Archives that have to exist side by side need different names, as
    // each goes to dir / name.
    std::string pack(const std::vector<PackedEntry>& entries, const std::string& name = "a.pak") {
        test::packArchive(dir / name, entries);
        return (dir / name).string();
    }

    LumbraOutcome unpack(const std::string& archive, std::vector<std::string> more = {}) {
        // Goes through the full argument parsing. The extra options come last, after the value of
        // -o, so a caller can pass a plain flag such as -f or --no-sync without regard to what
        // precedes it.
        std::vector<std::string> arguments{"unpack", archive, "--plugins", (dir / "plugins").string(),
                                           "-o", out.string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return test::runLumbra(arguments);
    }

    // The list lines after the path field.
    std::vector<std::string> listLines() const {
        // Splits at every line break, even one inside a quoted field, so an index matches its
        // entry only as long as no earlier name holds a break. The last line needs its break too,
        // because start moves to one past the break just found.
        std::vector<std::string> lines;
        std::string text = textOf(out / "list.txt");
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

// Without the sync only when the files reach the disk may differ, not what they hold.
TEST_F(UnpackCommandTest, WritesEveryEntryTheListAndTheSettings) {
    const Bytes binary = test::randomBytes(1000, 3);
    // One entry for each way a list line can vary: plain, encoded, empty without an extension, not
    // ASCII, and with a comma or blanks. The fourth name is 曲ソ in CP932, whose last byte 0x5C is
    // also the backslash, so a check for separators on the raw bytes would wrongly reject it.
    const std::string archive = pack({test::storeEntry("readme", "txt", bytesOf("hello\n"), kTime1),
                                      test::notEntry("data", "bin", binary, kTime2),
                                      test::storeEntry("empty", "", {}, kTime1),
                                      test::storeEntry("\x8B\xC8\x83\x5C", "txt", bytesOf("j"), kTime2),
                                      test::storeEntry("a, b", "t t", bytesOf("blank"), kTime1)});
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--no-sync"}}) {
        const std::string how = options.empty() ? "synced" : "not synced";
        // The second round would otherwise meet the files of the first, and a folder that is not
        // empty is refused without -f.
        fs::remove_all(out);
        const auto run = unpack(archive, options);
        ASSERT_EQ(run.code, kExitSound) << how << ": " << run.err;
        EXPECT_EQ(run.out, "unpacked 5 entries to " + out.string() + "\n") << how;
        EXPECT_EQ(run.err, "") << how;
        // The fields are file name, entry name, extension, encode type, level and a flag for
        // pre-encoded data. A blank alone is enough for quotes, as "t t" shows, and an entry
        // without an extension gets no dot in its file name.
        EXPECT_EQ(textOf(out / "list.txt"),
                  "readme.txt,readme,txt,0,0,0\n"
                  "data.bin,data,bin,3,0,0\n"
                  "empty,empty,,0,0,0\n"
                  "曲ソ.txt,曲ソ,txt,0,0,0\n"
                  "\"a, b.t t\",\"a, b\",\"t t\",0,0,0\n");
        // The folder is compared in canonical form because the temporary folder may itself be
        // reached through a link. canonical gives no trailing slash here, so the expected text
        // adds it.
        EXPECT_EQ(textOf(out / "brimforge.ini"),
                  "[General]\nMaxFileCount=200\nLumbraManagerPluginDirectory=" +
                      test::utf8Text(fs::canonical(dir / "plugins")) +
                      "/\nEnableWarningOnAddFailed=1\n");
        EXPECT_EQ(test::readFile(out / "data.bin"), binary) << "decoded";
        EXPECT_EQ(test::readFile(out / "empty"), Bytes{});
        // The sub-second part of kTime2 has to survive as well. A file whose time cannot be read
        // yields no value and fails the comparison too.
        for (const auto& [file, time] : std::vector<std::pair<std::string, uint64_t>>{
                 {"readme.txt", kTime1}, {"data.bin", kTime2}, {"曲ソ.txt", kTime2}, {"a, b.t t", kTime1}}) {
            EXPECT_EQ(platform::lastWriteTime(platform::utf8ToUtf16(test::utf8Text(out / test::utf8Path(file)))),
                      time) << file;
        }
    }
}

// The settings name the plug-in folder itself, however the program was told of it.
TEST_F(UnpackCommandTest, TheSettingsNameThePluginFolderResolved) {
    const std::string archive = pack({test::storeEntry("readme", "txt", bytesOf("hello\n"), kTime1)});
    // The folder has to exist although nothing is put in it: POSIX systems walk through bin before
    // they apply the "..", so the plug-in path would not open without it.
    fs::create_directory(dir / "bin");
    const auto run = test::runLumbra({"unpack", archive, "--plugins", (dir / "bin/../plugins/").string(), "-o",
                                      out.string()});
    ASSERT_EQ(run.code, kExitSound) << run.err;
    // The leading line break ties the key to the start of a line, and the end of the text allows
    // exactly one slash, although the path was given with a slash of its own.
    EXPECT_TRUE(contains(textOf(out / "brimforge.ini"),
                         "\nLumbraManagerPluginDirectory=" + test::utf8Text(fs::canonical(dir / "plugins")) + "/\n"))
        << textOf(out / "brimforge.ini");
}

// The list and the settings are named last, and a sync after them makes their names durable
// before exit code 0; a failure of that sync is an error.
TEST_F(UnpackCommandTest, SyncsAfterTheLastNameAndReportsAFailedSync) {
    const std::string archive = pack({test::storeEntry("readme", "txt", bytesOf("hello\n"), kTime1)});
    const std::set<std::string> all{"readme.txt", "list.txt", "brimforge.ini"};
    for (const bool failAfterList : {false, true}) {
        const std::string how = failAfterList ? "failing" : "sound";
        fs::remove_all(out);
        // Overwritten at each sync, so after the run it holds what the folder held at the last
        // one. Were the settings named after that sync, brimforge.ini would be lacking here.
        std::set<std::string> atLastSync;
        test::ScriptedSyncs syncs([&](int) {
            atLastSync = test::namedFilesIn(out);
            // Syncs before the list has its name succeed in both rounds. In the failing round a
            // sync fails as soon as list.txt is there, which leaves the entries' own syncs
            // untouched and aims the failure at the closing ones.
            return !(failAfterList && atLastSync.contains("list.txt"));
        });
        const auto run = unpack(archive);
        // Checked in both rounds: a failed sync changes the exit code and the message, but the
        // files already named stay in the folder.
        EXPECT_EQ(filesIn(out), all) << how;
        EXPECT_EQ(atLastSync, all) << how;
        if (failAfterList) {
            EXPECT_EQ(run.code, kExitError);
            EXPECT_TRUE(contains(run.err, "the file system failed to make the name of ")) << run.err;
            EXPECT_TRUE(contains(run.err, "list.txt durable")) << run.err;
        } else {
            EXPECT_EQ(run.code, kExitSound) << run.err;
        }
    }
}

// Names that are no (portable) file names: written under a generated name inside the folder,
// the true name kept in the list, and the rebuild is still exact.
TEST_F(UnpackCommandTest, NamesThatAreNoFileNamesGetSafeOnesAndKeepTheirOwnInTheList) {
    struct Case {
        std::string name, extension;  // bytes in CP932
        std::string fileName;         // where it lands
        std::string why;
        std::string listFields;       // name and extension as the list gives them
    };
    // The order is part of the test. A generated name carries the entry's position counted from 1,
    // so a case put in the middle renumbers those after it. "same" has to come before "same.TXT",
    // which collides with it ignoring case, while "list" collides with the list file itself.
    const std::vector<Case> cases{
        {"../evil", "sh", "entry-0001.sh", "path separator", "../evil,sh"},
        {"sub/file", "txt", "entry-0002.txt", "path separator", "sub/file,txt"},
        {"..\\win", "txt", "entry-0003.txt", "path separator", "..\\win,txt"},
        {"CON", "txt", "entry-0004.txt", "device name", "CON,txt"},
        {"..", "", "entry-0005", "folder reference", "..,"},
        {"a:b", "txt", "entry-0006.txt", "colon", "a:b,txt"},
        {"x\ty", "txt", "entry-0007.txt", "control character", "\"x\ty\",txt"},
        {"what?", "txt", "entry-0008.txt", "Windows refuses", "what?,txt"},
        {"dot.", "", "entry-0009", "ends in a dot", "dot.,"},
        {"list", "txt", "entry-0010.txt", "an earlier file takes that name", "list,txt"},
        {"same", "txt", "same.txt", "", "same,txt"},
        {"same.TXT", "", "entry-0012", "an earlier file takes that name", "same.TXT,"},
        {"\"q\"", "", "entry-0013", "Windows refuses", "\"\"\"q\"\"\","},
    };
    std::vector<PackedEntry> entries;
    // Each entry holds its own name as contents, so reading a file back shows which entry landed
    // there and a mix-up of two generated names is noticed.
    for (const auto& c : cases) entries.push_back(test::storeEntry(c.name, c.extension, bytesOf(c.name), kTime1));
    const auto run = unpack(pack(entries));
    // Renaming alone is no fault: the list keeps the true name, so the archive can still be
    // rebuilt and the run ends with the sound code.
    ASSERT_EQ(run.code, kExitSound) << run.err;
    const auto lines = listLines();
    ASSERT_EQ(lines.size(), cases.size());
    std::set<std::string> expectedFiles{"list.txt", "brimforge.ini"};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.fileName);
        expectedFiles.insert(c.fileName);
        EXPECT_EQ(test::readFile(out / c.fileName), bytesOf(c.name));
        // The first field is where the file lies, the next two the name inside the archive. A
        // quote in a name is doubled within quotes, so "q" with its quotes is listed as """q""".
        EXPECT_EQ(lines[i], c.fileName + "," + c.listFields + ",0,0,0");
        // An empty reason marks the entry that keeps its own name. For the others the reason is
        // looked for only up to the end of that line, so the message of another entry cannot
        // satisfy it.
        if (!c.why.empty()) {
            const size_t at = run.err.find("written as " + c.fileName + ": ");
            ASSERT_NE(at, std::string::npos) << run.err;
            const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
            EXPECT_TRUE(contains(line, c.why)) << line;
        }
    }
    // Comparing whole sets also catches a surplus file, such as one written under both the
    // unusable and the generated name.
    EXPECT_EQ(filesIn(out), expectedFiles);
    // "../evil" with extension "sh" would appear here as evil.sh, next to the archive, if its path
    // were followed.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"a.pak", "out", "plugins"}))
        << "nothing is written outside the folder";
}

// Unlike a damaged archive, these entries can all be read. The run writes every one of them, names
// the reason for each that a rebuild could not reproduce, and ends with the faults code.
TEST_F(UnpackCommandTest, SaysPerEntryWhatCannotComeBackAndStillWritesIt) {
    struct Case {
        PackedEntry entry;
        std::string why;
    };
    const auto entry = [](std::string name, std::string extension, std::string contents) {
        return test::storeEntry(std::move(name), std::move(extension), bytesOf(contents), kTime1);
    };
    PackedEntry noCrc = entry("nocrc", "txt", "x");
    noCrc.crcFlag = 0;
    PackedEntry unknownType = entry("odd", "bin", "stored as is");
    // No plug-in in the folder handles type 7, so the stored bytes cannot be decoded and are
    // written unchanged.
    unknownType.encodeType = 7;
    // Positions matter here: "odd" has to stay second for the check of its list line below, and
    // before the name with a line break, which would shift the lines. "first" has no reason
    // because only the later of two equal names is reported.
    std::vector<Case> cases{
        {noCrc, "it was written without a CRC"},
        {unknownType, "no loaded plug-in handles encode type Unknown (7)"},
        {entry("first", "txt", "1"), ""},
        {entry("FIRST", "TXT", "2"), "an earlier entry has the same name ignoring case, and the packing tool refuses the second"},
        {entry("\xFF", "bin", "3"), "its name is not exact text in the archive code page"},
        {entry("line\nbreak", "", "4"), "its name holds a line break"},
        {entry("", "", "5"), "its name and extension are both empty"},
    };
#if !defined(_WIN32)
    // 1601 lies before what the usual Linux file systems hold (1901 on ext4).
    cases.push_back({test::storeEntry("ancient", "txt", bytesOf("1601"), 0),
                     "the file system does not keep its last-write time"});
#endif
    std::vector<PackedEntry> entries;
    for (const auto& c : cases) entries.push_back(c.entry);
    const std::string archive = pack(entries);
    const auto run = unpack(archive);
    EXPECT_EQ(run.code, kExitFaults);
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].why.empty()) continue;
        // A name may hold a line break itself: the messages are told apart by their start.
        const std::string message = "lumbra: " + archive + ": entry " + std::to_string(i + 1) + " \"";
        // One entry can have several messages, for instance about its file name and about the
        // rebuild, so each one that starts with this entry's prefix is tried. The quote after the
        // number belongs to the prefix, which keeps entry 1 from matching entry 10.
        bool found = false;
        for (size_t at = run.err.find(message); at != std::string::npos; at = run.err.find(message, at + 1)) {
            // A message runs to the next "lumbra: ". For the last one find gives npos, and the
            // large count that results makes substr take the rest.
            const std::string text = run.err.substr(at, run.err.find("lumbra: ", at + 1) - at);
            found = found || contains(text, "cannot come back exactly: " + cases[i].why);
        }
        EXPECT_TRUE(found) << cases[i].why << "\n" << run.err;
    }
    EXPECT_EQ(test::readFile(out / "odd.bin"), bytesOf("stored as is"));
    EXPECT_EQ(listLines()[1], "odd.bin,odd,bin,7,0,1") << "the stored bytes, pre-encoded";
    // The two besides the entries are list.txt and brimforge.ini.
    EXPECT_EQ(filesIn(out).size(), cases.size() + 2) << "every entry is still written";

    // The folder still holds the files of the run above, so -f is needed for this run to get as
    // far as the empty archive.
    const auto empty = unpack(pack({}, "empty.pak"), {"-f"});
    EXPECT_EQ(empty.code, kExitFaults);
    EXPECT_TRUE(contains(empty.err, "the archive has no entries")) << empty.err;
}

TEST_F(UnpackCommandTest, RefusesADamagedArchiveAndWritesNothing) {
    PackedEntry longer = test::storeEntry("longer", "txt", bytesOf("abc"));
    // The CRC still fits the three stored bytes, so only decoding shows the mismatch of 3 against
    // 10. The sound entry before it in the archive has to stay unwritten as well.
    longer.decodedSize = 10;  // sound bytes that do not decode to the recorded size
    Bytes flipped = test::packArchive(dir / "a.pak", {test::storeEntry("a", "txt", bytesOf("abc"))});
    // A single changed bit in the stored data of the only entry, so the fault is found by the
    // CRC-16 and not by decoding.
    flipped[16] ^= 1;
    test::writeFile(dir / "flipped.pak", flipped);
    for (const auto& [archive, fault] : std::vector<std::pair<std::string, std::string>>{
             {(dir / "flipped.pak").string(), "the stored bytes give CRC-16"},
             {pack({test::storeEntry("ok", "txt", bytesOf("x")), longer}, "undecodable.pak"),
              "the stored data decodes to 3 bytes"}}) {
        const auto run = unpack(archive);
        EXPECT_EQ(run.code, kExitFaults);
        EXPECT_TRUE(contains(run.err, fault)) << run.err;
        EXPECT_TRUE(contains(run.err, "is damaged; nothing was unpacked")) << run.err;
        // Not even the folder may be created, so all entries have to be checked before the first
        // write. The second round also relies on the first having left nothing.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(UnpackCommandTest, UnpacksAnArchiveWhoseHeaderBytesAreNotThePackersAndSaysSo) {
    // Flag and kind bytes are faults for `test`, yet the entries are sound and readable.
    Bytes archive = test::packArchive(dir / "a.pak", {test::storeEntry("a", "txt", bytesOf("abc"), kTime1)});
    archive[6] = 1;
    archive[7] = 2;
    // Has to follow the edits and precede the write: the run is expected to complain of the two
    // header bytes alone and not to call the archive damaged.
    test::reseal(archive);
    test::writeFile(dir / "foreign.pak", archive);
    const auto run = unpack((dir / "foreign.pak").string());
    EXPECT_EQ(run.code, kExitFaults);
    EXPECT_TRUE(contains(run.err, "cannot come back exactly: its header has flag byte 1 and kind "
                                  "byte 2, and the packing tool writes 0 and 3"))
        << run.err;
    EXPECT_FALSE(contains(run.err, "is damaged")) << run.err;
    EXPECT_EQ(textOf(out / "a.txt"), "abc");
    EXPECT_EQ(listLines()[0], "a.txt,a,txt,0,0,0");

    archive[16] ^= 1;  // and a damaged entry besides: nothing is unpacked
    test::reseal(archive);
    test::writeFile(dir / "foreign.pak", archive);
    // Takes away what the first run wrote. Otherwise the check below could not show that this run
    // created nothing, and the full folder would be refused anyway.
    fs::remove_all(out);
    const auto damaged = unpack((dir / "foreign.pak").string());
    EXPECT_EQ(damaged.code, kExitFaults);
    EXPECT_TRUE(contains(damaged.err, "is damaged; nothing was unpacked")) << damaged.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(UnpackCommandTest, WritesIntoAFolderThatHoldsSomethingOnlyWhenForced) {
    const std::string archive = pack({test::storeEntry("a", "txt", bytesOf("archive"), kTime1)});
    fs::create_directory(out);
    // Named like the entry, so a run that wrote before looking at the folder would replace the
    // text and be noticed.
    test::writeFile(out / "a.txt", "mine");
    const auto kept = unpack(archive);
    EXPECT_EQ(kept.code, kExitError);
    EXPECT_TRUE(contains(kept.err, "is not an empty folder (-f unpacks into it)")) << kept.err;
    EXPECT_EQ(textOf(out / "a.txt"), "mine");
    EXPECT_FALSE(fs::exists(out / "list.txt"));

    // With -f a file of the same name is replaced by the entry's contents.
    const auto forced = unpack(archive, {"-f"});
    EXPECT_EQ(forced.code, kExitSound) << forced.err;
    EXPECT_EQ(textOf(out / "a.txt"), "archive");
}

// Whatever the folder holds counts, hidden names and sub-folders too; an empty one serves.
TEST_F(UnpackCommandTest, AnExistingFolderTakesTheFilesOnlyWhenEmpty) {
    const std::string archive = pack({test::storeEntry("a", "txt", bytesOf("archive"), kTime1)});
    struct FolderCase {
        const char* what;
        std::function<void()> prepare;
        ExitCode expected;
    };
    const FolderCase cases[] = {
        {"empty", [] {}, kExitSound},
        {"a hidden file", [&] { test::writeFile(out / ".hidden", ""); }, kExitError},
        {"a sub-folder", [&] { fs::create_directory(out / "sub"); }, kExitError},
    };
    // Each case starts from a newly made, empty folder, and prepare then adds the one thing that
    // decides the outcome.
    for (const FolderCase& c : cases) {
        fs::remove_all(out);
        fs::create_directory(out);
        c.prepare();
        const auto run = unpack(archive);
        EXPECT_EQ(run.code, c.expected) << c.what << ": " << run.err;
    }
    fs::remove_all(out);
    // The path exists but is a file. It gets the same refusal as a full folder, and the run must
    // not replace it.
    test::writeFile(out, "a file where the folder would be");
    const auto onAFile = unpack(archive);
    EXPECT_EQ(onAFile.code, kExitError);
    EXPECT_TRUE(contains(onAFile.err, "is not an empty folder")) << onAFile.err;
}

// What killed runs left in the folder goes before the folder is looked at, so that it does not
// count as the folder's own; a staging folder that holds what lumbra does not write stays. Each
// is said once.
TEST_F(UnpackCommandTest, WhatKilledRunsLeftGoesFirstAndIsSaidOnce) {
    const std::string archive = pack({test::storeEntry("a", "txt", bytesOf("archive"), kTime1)});
    struct StagingCase {
        const char* what;
        std::string staging;
        std::string file;
        std::vector<std::string> more;  // the folder is not empty for a staging that stays
        std::string said;
        bool left;
    };
    // The first staging folder holds the lock and one temporary file, and the message counts only
    // the latter. The second holds a name lumbra would not give, so it stays, and because it then
    // keeps the output folder from being empty, that run needs -f.
    const StagingCase cases[] = {
        {"a killed run's", ".lumbra-partial-0123456789abcdef", "a.txt.0123456789abcdef.7.tmp", {},
         "removed what a run that did not end left there (1 temporary file)", false},
        {"one holding a file of its own", ".lumbra-partial-fedcba9876543210", "notes.txt", {"-f"},
         "left as it is: it holds notes.txt, which lumbra does not write", true},
    };
    for (const StagingCase& c : cases) {
        fs::remove_all(out);
        fs::create_directories(out / c.staging);
        // The result is a temporary that is gone before unpack starts, so this test no longer
        // holds the lock, just as a killed process would not.
        ASSERT_TRUE(platform::ProcessLock::create(platform::utf8ToUtf16((out / c.staging / "lock").string())))
            << c.what;
        test::writeFile(out / c.staging / c.file, bytesOf("partial"));
        const auto run = unpack(archive, c.more);
        EXPECT_EQ(run.code, kExitSound) << c.what << ": " << run.err;
        const size_t first = run.err.find(c.said);
        EXPECT_NE(first, std::string::npos) << c.what << ": " << run.err;
        // Searches on from just behind the first hit, so a second copy of the message fails the
        // test.
        EXPECT_EQ(run.err.find(c.said, first + 1), std::string::npos) << c.what << ": said twice: " << run.err;
        EXPECT_EQ(fs::exists(out / c.staging), c.left) << c.what;
        // Whether the staging folder goes or stays, the unpacking itself has to complete.
        EXPECT_EQ(textOf(out / "a.txt"), "archive") << c.what;
    }
}

#if defined(LUMBRA_TEST_HAVE_QUENZA)
// Words with repeats, so that level 5 finds matches and level 0 does not.
Bytes wordsOf(size_t size, uint32_t seed) {
    // The same size and seed give the same text. Random bytes pick the words until the size is
    // reached, and resize cuts the last one: for size 10, "lumbra " and "entry " make 13 bytes and
    // leave "lumbra ent". Each word adds at least one byte, so there are enough random bytes for
    // any size.
    static const char* const words[] = {"lumbra ", "entry ", "level ", "quenza ", "the ", "\n"};
    const Bytes choice = test::randomBytes(size, seed);
    Bytes text;
    for (size_t i = 0; text.size() < size; ++i) {
        const std::string_view word = words[choice[i % choice.size()] % std::size(words)];
        text.insert(text.end(), word.begin(), word.end());
    }
    text.resize(size);
    return text;
}

// Unpack's level search and its writing run on the decoding threads: how many changes
// neither what it says nor what it writes. Entries of very different sizes finish out of
// order; among them data of another encoder, whose contents go beside it, a type no plug-in
// handles and names that are no file names. In the second archive a later entry is named as
// the first one's contents file, which only the level search decides.
TEST_F(UnpackCommandTest, SaysAndWritesTheSameOnAnyNumberOfThreads) {
    // Has to come before the plug-in session and the runs below, as both take their plug-ins from
    // this folder.
    fs::copy_file(test::builtPlugin("QuenzaEncode"), dir / "plugins/QuenzaEncode.dll");
    std::vector<PackedEntry> entries;
    // What an ordinary entry has to become: its file, the decoded contents and the level the list
    // should name. The special entries inserted later are not in this vector and are checked one
    // by one.
    struct Expected {
        std::string file;
        Bytes contents;
        int32_t level;
    };
    std::vector<Expected> expected;
    {
        // Serves the LBA_ calls that encode the test data. The block ends the session before the
        // first unpack, so the runs do not share it.
        const PluginSession plugins((dir / "plugins").string());
        // Asks for the largest possible size first, then encodes: length goes in as the capacity
        // and comes back as the bytes used, to which the buffer is cut. The checks are EXPECT
        // because ASSERT returns nothing and cannot stand in a lambda that returns a value.
        const auto quenza = [](const std::string& name, const Bytes& contents, int32_t level, uint64_t time) {
            uint32_t capacity = 0;
            EXPECT_NE(LBA_GetMaximumEncodedLength(LBA_ANY_PLUGIN, 1, level, static_cast<uint32_t>(contents.size()),
                                                  &capacity), 0);
            Bytes encoded(capacity);
            uint32_t length = capacity;
            EXPECT_NE(LBA_Encode(LBA_ANY_PLUGIN, 1, level, contents.data(), static_cast<uint32_t>(contents.size()),
                                 encoded.data(), &length, nullptr, 0), 0);
            encoded.resize(length);
            PackedEntry entry = test::storeEntry(name, "txt", encoded, time);
            // storeEntry was given the encoded bytes, so the type and the decoded size have to be
            // put right afterwards. Otherwise the entry would pass for plain data of the encoded
            // length.
            entry.encodeType = 1;
            entry.decodedSize = static_cast<uint32_t>(contents.size());
            return entry;
        };
        // i % 4 picks the kind and i % 5 the size, so the large entries 0, 5, 10, 15 and 20 cover
        // all four kinds. Entry 1 is 47 bytes of words at level 0, entry 2 is 84 random bytes
        // stored as they are. The times differ by one tick each, so swapped times are noticed too.
        for (uint32_t i = 0; i < 24; ++i) {
            const std::string name = "file" + std::to_string(i);
            const size_t size = i % 5 == 0 ? 400000 : 10 + 37 * i;
            const Bytes contents = i % 4 < 2 ? wordsOf(size, i) : test::randomBytes(size, i);
            const int32_t level = i % 4 == 0 ? 5 : 0;
            switch (i % 4) {
                case 0:
                case 1: entries.push_back(quenza(name, contents, level, kTime1 + i)); break;
                case 2: entries.push_back(test::storeEntry(name, "bin", contents, kTime1 + i)); break;
                default: entries.push_back(test::notEntry(name, "bin", contents, kTime1 + i)); break;
            }
            expected.push_back({name + (i % 4 < 2 ? ".txt" : ".bin"), contents, level});
        }
    }
    // "aaaa" as Quenza data no level writes: a literal, then a match of 3 with two length bytes.
    PackedEntry foreign = test::storeEntry("foreign", "qz", Bytes{0, 0, 0, 0x40, 'a', 0xF0, 0x03, 0x00}, kTime2);
    foreign.encodeType = 1;
    foreign.decodedSize = 4;
    PackedEntry unknown = test::storeEntry("odd", "bin", bytesOf("stored as is"), kTime2);
    unknown.encodeType = 7;
    // Inserted in rising order, so no insertion moves an earlier one. Indexes 3, 10 and 17 become
    // entries 4, 11 and 18 in the messages, and the loop over the list below skips the same three.
    entries.insert(entries.begin() + 3, foreign);
    entries.insert(entries.begin() + 10, unknown);
    entries.insert(entries.begin() + 17, test::storeEntry("CON", "txt", bytesOf("device"), kTime2));
    std::vector<PackedEntry> clashing = entries;
    // Appended last so that the numbers of the other 27 entries stay the same in both archives. It
    // is entry 28, hence the generated name entry-0028.
    clashing.push_back(test::storeEntry("foreign.qz.decoded", "", bytesOf("mine"), kTime2));

    struct Run {
        ExitCode code;
        std::string out, err;
        std::map<std::string, std::pair<Bytes, uint64_t>> files;
    };
    // Calls the command directly with a request, which lets the test set the number of threads.
    // Each run starts without an output folder and leaves its files there until the next call.
    const auto unpackWith = [&](const std::string& archive, unsigned threads, bool sync) {
        fs::remove_all(out);
        std::ostringstream stdOut, err;
        const UnpackRequest request{archive, out.string(), false, (dir / "plugins").string(), sync,
                                    [] { return 0; }, threads};
        // The values in braces are evaluated from left to right, so the command has finished
        // before the two streams are read. Reordering the fields of Run would break that.
        Run run{runUnpackCommand(request, stdOut, err), stdOut.str(), err.str(), {}};
        // The list and the settings carry the time of writing.
        for (const auto& name : filesIn(out)) {
            const fs::path file = out / test::utf8Path(name);
            const bool timed = name != "list.txt" && name != "brimforge.ini";
            run.files[name] = {test::readFile(file),
                               timed ? platform::lastWriteTime(platform::utf8ToUtf16(test::utf8Text(file))).value_or(0) : 0};
        }
        return run;
    };
    struct ArchiveCase {
        std::string archive;
        std::string laterFile;  // where the entry named "foreign.qz.decoded" goes, if any
    };
    const ArchiveCase archives[] = {{pack(entries, "mixed.pak"), ""},
                                    {pack(clashing, "clashing.pak"), "entry-0028"}};
    for (const ArchiveCase& c : archives) {
        SCOPED_TRACE(c.archive);
        // The run on one thread with sync is the yardstick: its files and messages are checked in
        // detail here, and the other runs only have to equal it.
        const Run one = unpackWith(c.archive, 1, true);
        EXPECT_EQ(one.code, kExitFaults) << one.err;
        EXPECT_TRUE(contains(one.err, "entry 11 \"odd.bin\": cannot come back exactly: no loaded plug-in handles"))
            << one.err;
        EXPECT_TRUE(contains(one.err, "entry 18 \"CON.txt\": written as entry-0018.txt")) << one.err;
        // No level reproduces these bytes, so the stored form goes under the entry's own name, to
        // be packed again as it is, and the decoded form gets a file of its own.
        EXPECT_EQ(one.files.at("foreign.qz.decoded").first, bytesOf("aaaa")) << "the contents beside it";
        EXPECT_EQ(one.files.at("foreign.qz").first, foreign.stored);
        EXPECT_EQ(one.files.at("odd.bin").first, bytesOf("stored as is"));
        // Reads the folder left by the run just made, so it has to come before the next
        // unpackWith.
        const auto lines = listLines();
        ASSERT_EQ(lines.size(), c.laterFile.empty() ? entries.size() : clashing.size());
        EXPECT_EQ(lines[3], "foreign.qz,foreign,qz,1,0,1");
        // i counts the entries of the archive and next those in expected, which lacks the three
        // inserted ones: after the skip at 3, entry index 4 goes with expected[3].
        for (size_t i = 0, next = 0; i < entries.size(); ++i) {
            if (i == 3 || i == 10 || i == 17) continue;
            const Expected& file = expected[next++];
            // The level at the end of the line has to be the one the data was encoded with, 5 or
            // 0, and the 0 behind it says that the file holds decoded contents.
            EXPECT_TRUE(lines[i].starts_with(file.file + ",") && lines[i].ends_with("," + std::to_string(file.level) + ",0"))
                << lines[i];
            EXPECT_TRUE(one.files.at(file.file) == std::pair(file.contents, entries[i].lastWriteTime)) << file.file;
        }
        // The contents file of "foreign" claims the name first, although the entry really called
        // that exists, so the entry gives way to a generated name on any number of threads.
        if (!c.laterFile.empty()) {
            EXPECT_EQ(lines.back(), c.laterFile + ",foreign.qz.decoded,,0,0,0");
            EXPECT_EQ(one.files.at(c.laterFile).first, bytesOf("mine"));
            EXPECT_TRUE(contains(one.err, "written as " + c.laterFile + ": an earlier file takes that name")) << one.err;
        }
        for (const auto& [threads, sync] : {std::pair{2u, true}, {7u, true}, {1u, false}, {2u, false}, {7u, false}}) {
            const Run many = unpackWith(c.archive, threads, sync);
            const std::string how = std::to_string(threads) + (sync ? " threads" : " threads, no sync");
            EXPECT_EQ(many.code, one.code) << how;
            EXPECT_EQ(many.out, one.out) << how;
            EXPECT_EQ(many.err, one.err) << how;
            // Compared as a whole inside EXPECT_TRUE, so a failure prints which run differed and
            // not the contents of the files.
            EXPECT_TRUE(many.files == one.files) << how << " wrote other files";
        }
    }
}
#endif

TEST_F(UnpackCommandTest, DiffSaysWhatChangedEntryByEntry) {
    const std::vector<PackedEntry> entries{test::storeEntry("keep", "txt", bytesOf("same"), kTime1),
                                           test::storeEntry("edit", "txt", bytesOf("old"), kTime1),
                                           test::storeEntry("gone", "txt", bytesOf("x"), kTime1),
                                           test::storeEntry("touch", "txt", bytesOf("t"), kTime1)};
    const std::string a = pack(entries, "a.pak");
    // The same entries packed a second time under another name: only the contents of the archives
    // count, not their paths.
    const auto same = test::runLumbra({"diff", a, pack(entries, "copy.pak")});
    EXPECT_EQ(same.code, kExitSound) << same.err;
    EXPECT_EQ(same.out, a + " and " + (dir / "copy.pak").string() + " are identical (4 entries)\n");

    // touch.txt is 700 ns younger: the same local time, so the raw values tell them apart.
    std::vector<PackedEntry> changed{entries[0], test::storeEntry("edit", "txt", bytesOf("newer"), kTime2),
                                     test::storeEntry("touch", "txt", bytesOf("t"), kTime1 + 7),
                                     test::storeEntry("new", "txt", bytesOf("y"), kTime1)};
    // Differences end with the faults code, which sets them apart from a diff that could not be
    // made.
    const auto diff = test::runLumbra({"diff", a, pack(changed, "b.pak")});
    EXPECT_EQ(diff.code, kExitFaults) << diff.err;
    EXPECT_TRUE(contains(diff.out, "changed: entry 2 \"edit.txt\": decoded size 3 -> 5, stored size 3 -> 5, CRC ")) << diff.out;
    // These two times read differently as local time, so the raw values are left out, unlike for
    // touch.txt below.
    EXPECT_TRUE(contains(diff.out, ", time " + formatLocalTime(kTime1) + " -> " + formatLocalTime(kTime2) +
                                       ", stored bytes differ\n"))
        << diff.out;
    // The entry number is the one in the second archive: touch.txt moved from 4 to 3 when gone.txt
    // went. A removed entry has its number from the first archive, which is why both are called
    // entry 3.
    EXPECT_TRUE(contains(diff.out, "changed: entry 3 \"touch.txt\": position 4 -> 3, time " +
                                       formatLocalTime(kTime1) + " (128166372000000000) -> " +
                                       formatLocalTime(kTime1) + " (128166372000000007)\n"))
        << diff.out;
    EXPECT_TRUE(contains(diff.out, "removed: entry 3 \"gone.txt\"\n")) << diff.out;
    EXPECT_TRUE(contains(diff.out, "added: entry 4 \"new.txt\"\n")) << diff.out;
    EXPECT_FALSE(contains(diff.out, "keep.txt")) << diff.out;
    // Counts edit, touch, gone and new once each, however many fields changed.
    EXPECT_TRUE(contains(diff.out, "4 entries differ\n")) << diff.out;

    // A lacking argument and an unreadable archive are errors, not differences, so a script can
    // tell them from the code alone.
    EXPECT_EQ(test::runLumbra({"diff", a}).code, kExitError);
    EXPECT_EQ(test::runLumbra({"diff", a, (dir / "missing.pak").string()}).code, kExitError);
}

}  // namespace
}  // namespace lumbra::cli
