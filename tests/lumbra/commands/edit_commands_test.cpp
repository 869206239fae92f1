// The edit commands in this process, with the Store and Not plug-ins: what they copy, and
// what they refuse before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tests/lumbra/run_lumbra.h"
#include "tests/support/archive_builder.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

// Entries add 0 to 4 to this and file() adds 9, so a time taken from a file cannot be mistaken for
// one kept from an entry.
constexpr uint64_t kTime = 133500000001234567;
constexpr int32_t kUnknownType = 9;
// "曲ソ" in CP932: the trail byte of "ソ" is 0x5C, the ASCII backslash.
const std::string kJapaneseName = "\x8B\xC8\x83\x5C";

// The tests of successful edits compare whole archives: the expected entries are packed afresh
// with packArchive, and the edited file must equal the result byte for byte. That covers names,
// times, order and stored data at once.
class EditCommandsTest : public ::testing::Test {
protected:
    TempDir dir;
    // Initialised from dir, so it has to be declared after it.
    std::string archive = (dir / "a.pak").string();

    void SetUp() override {
        fs::create_directory(dir / "plugins");
        fs::copy_file(builtPlugin("PlainEncode"), dir / "plugins/PlainEncode.dll");
        fs::copy_file(builtPlugin("InvertEncode"), dir / "plugins/InvertEncode.dll");
    }

    // Entries the plug-ins here cannot all encode again, which an edit copies all the same.
    std::vector<PackedEntry> entries() const {
        PackedEntry noCrc = storeEntry("nocrc", "bin", bytesOf("unchecked"), kTime + 1);
        noCrc.crcFlag = 0;
        // The order is part of the tests: they change elements 1 and 4 by index, and the refusals
        // expect "empty" as entry 3, "nocrc" as entry 4 and the next free number to be 6.
        return {storeEntry("readme", "txt", bytesOf("hello"), kTime),
                notEntry(kJapaneseName, "dat", randomBytes(100, 1), kTime + 2),
                storeEntry("empty", "", {}, kTime + 3),
                noCrc,
                PackedEntry{"foreign", "qz", randomBytes(40, 2), 999, kUnknownType, 1,
                            std::nullopt, kTime + 4}};
    }

    // The option goes in right behind the command name, so arguments must hold at least that:
    // {"delete", archive, name} becomes delete --plugins DIR archive name.
    LumbraOutcome edit(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 1, {"--plugins", dir.prefix() + "plugins/"});
        return runLumbra(arguments);
    }

    fs::path file(const std::string& name, std::string_view contents) {
        const fs::path path = dir / name;
        writeFile(path, contents);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(platform::setLastWriteTime(platform::utf8ToUtf16(path.string()), kTime + 9));
        return path;
    }
};

TEST_F(EditCommandsTest, UntouchedEntriesAreCopiedAsStoredEvenOfTypesNoPluginHandles) {
    auto expected = entries();
    packArchive(archive, expected);
    const std::string added = file("new.txt", "new text").string();

    // With -o the result goes to another file and a.pak stays as it was, so the rename below
    // starts from all five entries again. The name given differs from the stored one in case only.
    const auto deleted = edit({"delete", archive, "README.TXT", "-o", (dir / "deleted.pak").string()});
    ASSERT_EQ(deleted.code, cli::kExitSound) << deleted.err;
    std::vector<PackedEntry> rest(expected.begin() + 1, expected.end());
    EXPECT_EQ(readFile(dir / "deleted.pak"), packArchive(dir / "expected.pak", rest));

    const auto renamed = edit({"rename", archive, "foreign.qz", "other.q", "-o", (dir / "renamed.pak").string()});
    ASSERT_EQ(renamed.code, cli::kExitSound) << renamed.err;
    auto renamedEntries = expected;
    // The new name is split at its dot. Data, type and time remain those of foreign, though no
    // plug-in here handles type 9.
    renamedEntries[4].name = "other";
    renamedEntries[4].extension = "q";
    EXPECT_EQ(readFile(dir / "renamed.pak"), packArchive(dir / "expected.pak", renamedEntries));

    // In place, with a Not file chosen by the option: its time is the file's.
    const auto addedOutcome = edit({"add", "--type", "not", archive, added});
    ASSERT_EQ(addedOutcome.code, cli::kExitSound) << addedOutcome.err;
    expected.push_back(notEntry("new", "txt", bytesOf("new text"), kTime + 9));
    EXPECT_EQ(readFile(archive), packArchive(dir / "expected.pak", expected));
    // expected.pak comes from the comparisons above; any further name would be a file the edits
    // left behind.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"a.pak", "deleted.pak", "expected.pak",
                                                          "new.txt", "plugins", "renamed.pak"}));
}

TEST_F(EditCommandsTest, ReplaceKeepsPlaceNameAndTypeAndTakesTheFilesContentsAndTime) {
    auto expected = entries();
    packArchive(archive, expected);
    const std::string replacement = file("any name.bin", "replaced").string();
    // The entry is stored in CP932 but named here by its characters, so the lookup has to bridge
    // two encodings. The replacement's own name, "any name.bin", plays no part in the result.
    const auto replaced = edit({"replace", archive, "曲ソ.dat", replacement});
    ASSERT_EQ(replaced.code, cli::kExitSound) << replaced.err;
    // No --type is given: the entry was Not and stays Not, at the same index.
    expected[1] = notEntry(kJapaneseName, "dat", bytesOf("replaced"), kTime + 9);
    EXPECT_EQ(readFile(archive), packArchive(dir / "expected.pak", expected));
}

// Each refusal names its reason, ends with 1 (2 for usage), and leaves the archive as it was
// with nothing beside it.
TEST_F(EditCommandsTest, RefusalsComeBeforeAnythingIsWritten) {
    const Bytes original = packArchive(archive, entries());
    Bytes damaged = original;
    damaged[16] ^= 0xFF;  // the first entry's data, which its CRC no longer matches
    reseal(damaged);
    file("readme.txt", "x");
    file("NOCRC.BIN", "x");
    // 22 letters before the dot, more than an entry's name can hold.
    file("abcdefghijklmnopqrstuv.txt", "x");
    file("ok.txt", "x");
    fs::create_directory(dir / "folder.txt");
    const std::string d = dir.prefix();

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        cli::ExitCode code;
        std::string reason;
        bool damage = false;
    };
    // Numbers in the reasons follow from the five entries: the first ok.txt would become entry 6,
    // so adding it twice collides there, and "Empty" meets entry 3 with case ignored. The Store
    // plug-in encodes at level 0 only, so level 5 is a fault, while level 6 is out of range and a
    // usage error.
    const std::vector<Case> cases{
        {"ReplaceMissingEntry", {"replace", archive, "none.txt", d + "ok.txt"}, cli::kExitFaults, "no entry is named none.txt"},
        {"DeleteMissingEntryAmongFound", {"delete", archive, "readme.txt", "none.txt"}, cli::kExitFaults, "no entry is named none.txt"},
        {"RenameMissingEntry", {"rename", archive, "none.txt", "b.txt"}, cli::kExitFaults, "no entry is named none.txt"},
        {"AddMissingFile", {"add", archive, d + "missing.txt"}, cli::kExitFaults, "cannot be read"},
        {"AddFolder", {"add", archive, d + "folder.txt"}, cli::kExitFaults, "cannot be read"},
        {"ReplaceWithMissingFile", {"replace", archive, "readme.txt", d + "missing.txt"}, cli::kExitFaults, "cannot be read"},
        {"AddNameTooLong", {"add", archive, d + "abcdefghijklmnopqrstuv.txt"}, cli::kExitFaults, "does not fit"},
        {"RenameExtensionTooLong", {"rename", archive, "readme.txt", "readme.text"}, cli::kExitFaults, "does not fit"},
        {"RenameOutsideTheCodePage", {"rename", archive, "readme.txt", "\xE2\x82\xAC.txt"}, cli::kExitFaults, "does not fit"},
        {"RenameToNothing", {"rename", archive, "readme.txt", "."}, cli::kExitFaults, "needs a name"},
        {"AddTakenNameIgnoringCase", {"add", archive, d + "NOCRC.BIN"}, cli::kExitFaults, "name is taken by entry 4"},
        {"AddSameFileTwice", {"add", archive, d + "ok.txt", d + "ok.txt"}, cli::kExitFaults, "name is taken by entry 6"},
        {"RenameToTakenName", {"rename", archive, "readme.txt", "Empty"}, cli::kExitFaults, "name is taken by entry 3"},
        {"AddPairNoPluginEncodes", {"add", "--type", "store", "--level", "5", archive, d + "ok.txt"}, cli::kExitFaults, "encodes type Store at level 5"},
        {"AddTypeNoPluginEncodes", {"add", "--type", "fennick", archive, d + "ok.txt"}, cli::kExitFaults, "no loaded plug-in encodes type Fennick"},
        {"ReplaceEntryOfUnknownType", {"replace", archive, "foreign.qz", d + "ok.txt"}, cli::kExitFaults, "encodes type Unknown (9)"},
        {"DamagedArchive", {"delete", archive, "nocrc.bin"}, cli::kExitFaults, "is damaged", true},
        {"LevelOutOfRange", {"add", "--level", "6", archive, d + "ok.txt"}, cli::kExitError, "--level takes"},
        {"UnknownType", {"add", "--type", "zip", archive, d + "ok.txt"}, cli::kExitError, "--type takes"},
        {"MissingSettingsFile", {"add", "--ini", d + "none.ini", archive, d + "ok.txt"}, cli::kExitError, "does not exist"},
        {"NothingToAdd", {"add", archive}, cli::kExitError, "add needs"},
        {"ArchiveMissing", {"delete", d + "none.pak", "readme.txt"}, cli::kExitError, "cannot open"},
    };
    // Taken once all input files exist, so that only an edit can change the set.
    const std::set<std::string> before = filesIn(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes& given = c.damage ? damaged : original;
        // Writing the archive anew each round keeps a case that failed to refuse from handing its
        // changed archive to the next one.
        writeFile(archive, given);
        const auto outcome = edit(c.arguments);
        EXPECT_EQ(outcome.code, c.code) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, c.reason)) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(readFile(archive), given);
        EXPECT_EQ(filesIn(dir.path()), before);
    }
}

}  // namespace
}  // namespace lumbra::test
