/*
 * Checks what is left on disk when a writing run ends early, whether killed outright or stopped by
 * a signal. The first group builds folders by hand, or through StagingFolder itself, then runs
 * removeAbandonedStaging on their parent and looks at what survived. The second group packs a
 * small archive and runs the extract, unpack and delete commands in this process with a stop
 * request that starts reporting a signal at a chosen call. No real signal is raised, so the
 * stopping point is the same on every run. Exit code, message and folder contents are then
 * compared, since the message's count has to agree with the files found.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "lumbra/commands/edit_commands.h"
#include "lumbra/commands/extract_command.h"
#include "lumbra/files/staging_folder.h"
#include "lumbra/unpack/unpack_command.h"
#include "platform/process_lock.h"
#include "platform/stop_signals.h"
#include "platform/utf16.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/plugin_library.h"
#include "tests/support/temp_dir.h"

namespace lumbra::cli {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::bytesOf;
using test::contains;
using test::filesIn;

constexpr uint64_t kTime = 128166372000000000;  // 2007-02-22 17:00:00 UTC
// The prefix and 16 lowercase hex digits; the look-alikes in the table below each break this shape
// in one way.
constexpr char kStaging[] = ".lumbra-partial-0123456789abcdef";
// The digits happen to equal those in kStaging, but the first table case also has a temporary with
// other digits and still expects removal, so the two need not match.
constexpr char kTemporary[] = "a.txt.0123456789abcdef.7.tmp";

std::u16string pathOf(const fs::path& path) { return platform::utf8ToUtf16(path.string()); }

// What the cleaning of an output folder makes of one folder that is there: only lumbra's own
// staging that no live run holds goes.
TEST(StagingFolderTest, RemovesOnlyTheStagingThatKilledRunsOfLumbraLeft) {
    struct Case {
        const char* what;
        std::string name;
        bool lockFile;
        bool holdLock;  // as a live run holds it
        std::vector<std::string> files;
        bool removed;
    };
    // The look-alikes carry a released lock and a temporary, just as the first case does, so the
    // name alone is what must keep them.
    const Case cases[] = {
        {"a killed run's, with its temporaries", kStaging, true, false, {kTemporary, "b.bin.fedcba9876543210.0.tmp"}, true},
        {"a killed run's, empty but for its lock", kStaging, true, false, {}, true},
        {"one killed as it was made, without its lock yet", kStaging, false, false, {}, true},
        {"a live run's", kStaging, true, true, {kTemporary}, false},
        {"one without a lock, holding files", kStaging, false, false, {kTemporary}, false},
        {"one holding a file lumbra does not write", kStaging, true, false, {kTemporary, "notes.txt"}, false},
        {"a look-alike in capitals", ".lumbra-partial-0123456789ABCDEF", true, false, {kTemporary}, false},
        {"a look-alike one digit short", ".lumbra-partial-0123456789abcde", true, false, {kTemporary}, false},
        {"a look-alike with more after the digits", std::string(kStaging) + ".old", true, false, {kTemporary}, false},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        const fs::path staging = dir / c.name;
        fs::create_directory(staging);
        // Declared outside the block below so that a live run's lock lasts through the cleaning.
        // In the other cases the lock is released when that block ends, but its file stays, as a
        // killed run would leave it.
        std::optional<platform::ProcessLock> held;
        if (c.lockFile) {
            auto lock = platform::ProcessLock::create(pathOf(staging / "lock"));
            ASSERT_TRUE(lock) << c.what;
            if (c.holdLock) held.emplace(std::move(*lock));
        }
        for (const std::string& file : c.files) test::writeFile(staging / file, bytesOf("partial"));
        std::ostringstream err;
        // The cleaning gets the parent folder, as a run would pass its output folder, and has to
        // find the staging in it by itself.
        removeAbandonedStaging(pathOf(dir.path()), err);
        EXPECT_EQ(fs::exists(staging), !c.removed) << c.what << ": " << err.str();
        if (!c.removed) {
            // The lock file counts too: the case with notes.txt expects 2 + 1 = 3 files, the one
            // without a lock 1 + 0.
            EXPECT_EQ(filesIn(staging).size(), c.files.size() + (c.lockFile ? 1 : 0)) << c.what << ": nothing in it was touched";
        }
        if (c.removed) {
            EXPECT_TRUE(contains(err.str(), "removed what a run that did not end left there")) << c.what;
        }
    }
}

#if !defined(_WIN32)
// A link is never followed into what it names, whatever the link is called.
TEST(StagingFolderTest, LeavesALinkNamedLikeStagingAndWhatItLeadsTo) {
    const test::TempDir dir;
    fs::create_directory(dir / "elsewhere");
    test::writeFile(dir / "elsewhere" / kTemporary, bytesOf("mine"));
    fs::create_directory_symlink(dir / "elsewhere", dir / kStaging);
    std::ostringstream err;
    removeAbandonedStaging(pathOf(dir.path()), err);
    EXPECT_TRUE(fs::is_symlink(dir / kStaging));
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / kTemporary));
}
#endif

TEST(StagingFolderTest, ARunsStagingIsLockedWhileItLivesAndGoesWithEverythingInIt) {
    const test::TempDir dir;
    std::ostringstream err;
    // Outlives the inner block, so that the folder can still be looked for once its StagingFolder
    // is destroyed.
    fs::path path;
    {
        const auto staging = StagingFolder::create(pathOf(dir.path()), err);
        ASSERT_TRUE(staging) << err.str();
        path = fs::path(platform::utf16ToUtf8(staging->path()));
        EXPECT_EQ(path.parent_path(), dir.path());
        EXPECT_TRUE(isStagingFolderName(platform::utf8ToUtf16(path.filename().string())));
        // The lock counts as held even for a second attempt from the same process, which is what
        // lets one process play both runs here.
        EXPECT_EQ(platform::ProcessLock::take(pathOf(path / "lock")).attempt, platform::ProcessLock::Attempt::held);
        // Another run writing into the same folder meanwhile leaves it alone.
        removeAbandonedStaging(pathOf(dir.path()), err);
        EXPECT_TRUE(fs::exists(path / "lock"));
        // Written only after the cleaning, so the folder is not empty when its owner goes out of
        // scope and the destructor has to remove the contents as well.
        test::writeFile(path / kTemporary, bytesOf("left by a failed commit"));
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// The stop signal comes as the writer asks for it the n-th time (the first time: n = 1).
StopRequest stopAtCall(int n, int signal = SIGINT) {
    // The count sits behind a shared_ptr so that copies of the request go on counting together.
    // With n = 5 the calls 1 to 4 give 0, and the fifth and each later one give the signal.
    return [n, signal, calls = std::make_shared<int>(0)] { return ++*calls >= n ? signal : 0; };
}

class StoppedWritersTest : public ::testing::Test {
protected:
    static constexpr size_t kEntries = 12;
    test::TempDir dir;
    // Has to follow dir, because members are initialised in order of declaration. SetUp does not
    // create this folder.
    const fs::path out = dir / "out";
    std::string archive;

    void SetUp() override {
        fs::create_directory(dir / "plugins");
        fs::copy_file(test::builtPlugin("PlainEncode"), dir / "plugins/PlainEncode.dll");
        std::vector<test::PackedEntry> entries;
        for (size_t i = 0; i < kEntries; ++i) {
            entries.push_back(test::storeEntry("e" + std::to_string(i), "txt", bytesOf("entry " + std::to_string(i)), kTime));
        }
        test::packArchive(dir / "a.pak", entries);
        archive = (dir / "a.pak").string();
    }
    std::string plugins() const { return (dir / "plugins").string(); }

    // Every file the stopped run named is complete; nothing else is left.
    void expectOnlyCompleteFiles(const std::string& what) {
        if (!fs::exists(out)) return;
        for (const std::string& name : filesIn(out)) {
            // filesIn names subfolders as well as files, so a staging folder left behind would
            // show up here and also raise the counts the tests compare.
            EXPECT_FALSE(name.starts_with(".lumbra-partial-")) << what << ": its staging is left";
            // These two are not entries, so no entry number can be read from their names.
            if (name == "list.txt" || name == "brimforge.ini") continue;
            // The digits between the leading "e" and the dot: for "e10.txt" the dot is at 3, so
            // two characters from position 1 give "10".
            const std::string number = name.substr(1, name.find('.') - 1);
            EXPECT_EQ(test::readFile(out / name), bytesOf("entry " + number)) << what << ": " << name;
        }
    }
};

TEST_F(StoppedWritersTest, ExtractStopsAtTheNextEntryAndKeepsOnlyTheFilesItNamed) {
    struct Case {
        const char* what;
        bool sync;
        size_t named;  // the files named when the fifth entry is handed over
    };
    // Without syncs each file is named as it is written; with them a batch waits for its sync.
    const Case cases[] = {{"synced", true, 0}, {"without syncs", false, 5}};
    // At the fifth request e0 to e3 have had their turn and e4 is already written, hence 5 and not
    // 4 without syncs. With syncs those five still wait in their batch, so none has its final
    // name.
    for (const Case& c : cases) {
        fs::remove_all(out);
        ExtractRequest request{archive, out.string(), {}, false, plugins(), 1, c.sync, stopAtCall(5)};
        std::ostringstream stdOut, err;
        EXPECT_EQ(runExtractCommand(request, stdOut, err), stoppedBySignal(SIGINT)) << c.what << ": " << err.str();
        EXPECT_TRUE(contains(err.str(), "lumbra: stopped by " + platform::stopSignalName(SIGINT) + " after extracting " +
                                            std::to_string(c.named) + " of 12 entries to "))
            << c.what << ": " << err.str();
        EXPECT_EQ(filesIn(out).size(), c.named) << c.what;
        expectOnlyCompleteFiles(c.what);
    }
}

TEST_F(StoppedWritersTest, UnpackStopsAtTheNextEntryWithoutTheListAndItsStaging) {
    struct Case {
        const char* what;
        bool sync;
        size_t named;  // the files named when the fifth entry's turn comes
    };
    // As for extract, each file is written on the thread that decoded it, before its turn.
    const Case cases[] = {{"synced", true, 0}, {"without syncs", false, 5}};
    for (const Case& c : cases) {
        // Starts each case from nothing, or files of the case before would enter the count.
        fs::remove_all(out);
        UnpackRequest request{archive, out.string(), false, plugins(), c.sync, stopAtCall(5, SIGTERM), 1};
        std::ostringstream stdOut, err;
        EXPECT_EQ(runUnpackCommand(request, stdOut, err), stoppedBySignal(SIGTERM)) << c.what << ": " << err.str();
        EXPECT_TRUE(contains(err.str(), "stopped by " + platform::stopSignalName(SIGTERM) + " after unpacking " +
                                            std::to_string(c.named) + " of 12 entries to "))
            << c.what << ": " << err.str();
        EXPECT_TRUE(contains(err.str(), "list.txt and brimforge.ini were not written")) << err.str();
        // An exact count also shows that neither list.txt nor brimforge.ini exists: without syncs
        // they would make it 7 instead of 5.
        EXPECT_EQ(filesIn(out).size(), c.named) << c.what;
        expectOnlyCompleteFiles(c.what);
        // Run again, it unpacks everything into the same folder.
        request.force = true;
        // The old request has passed its fifth call and would report SIGTERM at once, so it is
        // replaced before the second run.
        request.stopSignal = [] { return 0; };
        EXPECT_EQ(runUnpackCommand(request, stdOut, err), kExitSound) << c.what << ": " << err.str();
        // The 12 entries plus list.txt and brimforge.ini make 14.
        EXPECT_EQ(filesIn(out).size(), kEntries + 2) << c.what;
    }
}

TEST_F(StoppedWritersTest, AnEditStoppedBeforeTheSaveLeavesTheArchiveAsItWas) {
    const Bytes before = test::readFile(archive);
    // The same path is given twice, so the edit is aimed at the archive it reads, the case where
    // stopping too late could damage it.
    const EditRequest request{archive, archive, plugins(), stopAtCall(3, SIGTERM)};
    std::ostringstream stdOut, err;
    EXPECT_EQ(runDeleteCommand(request, {"e0.txt"}, stdOut, err), stoppedBySignal(SIGTERM)) << err.str();
    EXPECT_TRUE(contains(err.str(), "lumbra: stopped by " + platform::stopSignalName(SIGTERM) + " after preparing "))
        << err.str();
    EXPECT_TRUE(contains(err.str(), archive + " was not changed")) << err.str();
    EXPECT_EQ(test::readFile(archive), before);
    // The whole folder is compared, so a leftover under any name would show; "plugins" is the
    // subfolder from SetUp.
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"a.pak", "plugins"})) << "no temporary beside it";
}

}  // namespace
}  // namespace lumbra::cli
