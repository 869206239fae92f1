// The model on traces written by hand: writers whose calls keep their promise in every crash
// state and writers whose calls break it in some, so that the check finds what it must find.
#include <gtest/gtest.h>

#include <linux/fs.h>

#include <functional>
#include <set>

#include "tests/power_failure/model/crash_model.h"
#include "tests/power_failure/model/outcome_selection.h"
#include "tests/power_failure/model/trace_check.h"
#include "tests/power_failure/synthetic_trace.h"

namespace lumbra::power_failure::test {
namespace {

const std::string kOldArchive = "old archive";
const std::string kNewArchive(10000, 'n');  // three blocks
// Has to match the whole relative path: "out/a.txt.1.tmp" and "song.pak.1.tmp" do, while
// "song.bak" and a bare ".tmp" do not.
const std::string kTemporaryPattern = R"((.*/)?[^/]+\.tmp)";

// One writer, given as the calls it makes on a known folder, and the verdict the check must reach
// on them.
struct PromiseCase {
    std::string name;
    Promise promise;
    std::map<std::string, std::string> folder;  // what the folder holds before the run
    std::function<void(SyntheticTrace&)> run;
    // Stands for the exit code, which the calls themselves do not tell; it decides whether
    // durableOnSuccess is asked of the last crash point.
    bool runSucceeded;
    // False asks for at least one violating state, without saying which.
    bool keepsPromise;
};

// The last field is false: a rename lost after a successful save leaves the old archive, which
// this promise allows.
Promise archivePromise() { return {Promise::Kind::replacesArchive, "song.pak", {kTemporaryPattern}, false}; }
// Here the last field is true, so once the run has ended with 0 every state must be the folder it
// left, temporaries aside.
Promise extractPromise() { return {Promise::Kind::namesCompleteFiles, "", {kTemporaryPattern}, true}; }
Promise noSyncPromise() { return {Promise::Kind::namesNothingElse, "", {kTemporaryPattern}, false}; }

// The manager's save: the new archive under a temporary name, made durable, renamed over.
void saveArchive(SyntheticTrace& trace, const std::function<void(SyntheticTrace&, int)>& beforeRename) {
    // The writes meet at byte 5000, inside the second of the three blocks. That block is written
    // twice, so without a sync it may reach the disk with only its first part new.
    const int fd = trace.open("song.pak.1.tmp");
    trace.write(fd, kNewArchive.substr(0, 5000), 0);
    trace.write(fd, kNewArchive.substr(5000), 5000);
    // The step in which the save cases differ. It runs after the last write with the descriptor
    // still open, and before the archive gets its name.
    beforeRename(trace, fd);
    trace.rename("song.pak.1.tmp", "song.pak");
}

// Extraction into out/: temporaries, one sync, the names, one more sync.
void extractTwoFiles(SyntheticTrace& trace, bool syncBeforeNames, bool syncAfterNames) {
    trace.mkdir("out");
    for (const char* name : {"out/a.txt", "out/b.bin"}) {
        const int fd = trace.open(std::string(name) + ".1.tmp");
        // name[4] is the letter after "out/", so one file is filled with 'a' and the other with
        // 'b', and neither can pass for the other.
        trace.write(fd, std::string(6000, name[4]), 0);
        // Set before the first sync so that the sync covers the time as well as the bytes.
        trace.setTime(fd, 5'000'000'000);
    }
    // Without this sync a final name may reach the disk ahead of its contents. Without the one at
    // the end, the names may be gone after the run.
    if (syncBeforeNames) trace.syncfs();
    trace.rename("out/a.txt.1.tmp", "out/a.txt", RENAME_NOREPLACE);
    trace.rename("out/b.bin.1.tmp", "out/b.bin", RENAME_NOREPLACE);
    if (syncAfterNames) trace.syncfs();
}

std::vector<PromiseCase> promiseCases() {
    const std::map<std::string, std::string> archive{{"song.pak", kOldArchive}};
    const auto nothing = [](SyntheticTrace&, int) {};
    return {
        {"SaveSyncedBeforeRename", archivePromise(), archive,
         [](SyntheticTrace& t) { saveArchive(t, [](SyntheticTrace& s, int fd) { s.fsync(fd); }); }, true, true},
        {"SaveRenamedUnsynced", archivePromise(), archive,
         [&](SyntheticTrace& t) { saveArchive(t, nothing); }, true, false},
        {"SaveByFileSystemSync", archivePromise(), archive,
         [](SyntheticTrace& t) { saveArchive(t, [](SyntheticTrace& s, int) { s.syncfs(); }); }, true, true},
        // fdatasync need not make the new size durable: the name may lead to a short file.
        {"SaveByFdatasync", archivePromise(), archive,
         [](SyntheticTrace& t) { saveArchive(t, [](SyntheticTrace& s, int fd) { s.fdatasync(fd); }); }, true, false},
        // A sync covers only what returned before it started.
        {"SaveWithWriteDuringSync", archivePromise(), archive,
         [](SyntheticTrace& t) {
             const int fd = t.open("song.pak.1.tmp");
             t.write(fd, kNewArchive.substr(0, 5000), 0);
             // Starts between the two writes, so when it ends only the first 5000 bytes are sure
             // to be durable. The rename may then lead to an archive without its tail.
             const size_t sync = t.startSyncfs();
             t.write(fd, kNewArchive.substr(5000), 5000);
             t.endSync(sync);
             t.rename("song.pak.1.tmp", "song.pak");
         },
         true, false},
        {"SaveRemovingOldArchiveFirst", archivePromise(), archive,
         [](SyntheticTrace& t) {
             saveArchive(t, [](SyntheticTrace& s, int fd) {
                 s.fsync(fd);
                 // Once this removal reaches the disk, song.pak names neither archive until the
                 // rename does. The fsync does not help, as the new archive still has only its
                 // temporary name.
                 s.unlink("song.pak");
             });
         },
         true, false},
        {"SaveLeavingStrayFile", archivePromise(), archive,
         [](SyntheticTrace& t) {
             saveArchive(t, [](SyntheticTrace& s, int fd) {
                 s.fsync(fd);
                 // The name is not in the folder before the run and matches no temporary, so a
                 // state that holds it breaks the promise even with a whole archive.
                 s.open("song.bak");
             });
         },
         true, false},
        {"ExtractSyncedThenNamedThenSynced", extractPromise(), {},
         [](SyntheticTrace& t) { extractTwoFiles(t, true, true); }, true, true},
        {"ExtractNamedBeforeSync", extractPromise(), {},
         [](SyntheticTrace& t) { extractTwoFiles(t, false, true); }, true, false},
        // Exit code 0 promises the names durable; a failed run promises no more than the rest.
        {"ExtractSucceedingWithoutFinalSync", extractPromise(), {},
         [](SyntheticTrace& t) { extractTwoFiles(t, true, false); }, true, false},
        {"ExtractFailingWithoutFinalSync", extractPromise(), {},
         [](SyntheticTrace& t) { extractTwoFiles(t, true, false); }, false, true},
        // A time set after the sync may be lost while the name is not.
        {"ExtractTimeAfterSync", extractPromise(), {},
         [](SyntheticTrace& t) {
             const int fd = t.open("a.txt.1.tmp");
             t.write(fd, "contents", 0);
             t.syncfs();
             t.setTime(fd, 5'000'000'000);
             t.rename("a.txt.1.tmp", "a.txt", RENAME_NOREPLACE);
             t.syncfs();
         },
         true, false},
        // Folder syncs: the new folder's name in its parent, then the file's name in it.
        {"ExtractByFolderSyncs", extractPromise(), {},
         [](SyntheticTrace& t) {
             t.mkdir("out");
             // The empty path is the folder under test itself, the parent of out/.
             t.fsyncFolder("");
             const int fd = t.open("out/a.txt.1.tmp");
             t.write(fd, "contents", 0);
             t.fsync(fd);
             t.rename("out/a.txt.1.tmp", "out/a.txt", RENAME_NOREPLACE);
             t.fsyncFolder("out");
         },
         true, true},
        {"ExtractWithoutParentFolderSync", extractPromise(), {},
         [](SyntheticTrace& t) {
             t.mkdir("out");
             const int fd = t.open("out/a.txt.1.tmp");
             t.write(fd, "contents", 0);
             t.fsync(fd);
             t.rename("out/a.txt.1.tmp", "out/a.txt", RENAME_NOREPLACE);
             // Covers the name a.txt in out/, but not the name out in its parent. All of out/ may
             // be missing after a run that ended with 0.
             t.fsyncFolder("out");
         },
         true, false},
        // A staging folder inside the output folder, its files moved out once synced.
        {"ExtractThroughStagingFolder",
         {Promise::Kind::namesCompleteFiles, "", {R"(\.staging(/.*)?)"}, true}, {},
         [](SyntheticTrace& t) {
             // The pattern takes in the staging folder and all below it, so half-written files
             // there break nothing. A file comes under the promise once it is moved out.
             t.mkdir(".staging");
             const int fd = t.open(".staging/a.txt");
             t.write(fd, std::string(9000, 'a'), 0);
             t.syncfs();
             t.rename(".staging/a.txt", "a.txt", RENAME_NOREPLACE);
             t.rmdir(".staging");
             t.syncfs();
         },
         true, true},
        {"ExtractMovedOutOfStagingUnsynced",
         {Promise::Kind::namesCompleteFiles, "", {R"(\.staging(/.*)?)"}, true}, {},
         [](SyntheticTrace& t) {
             t.mkdir(".staging");
             const int fd = t.open(".staging/a.txt");
             t.write(fd, std::string(9000, 'a'), 0);
             // The move comes before any sync, so a.txt may stand outside the staging folder with
             // bytes missing. The sync at the end is too late for the crash points before it.
             t.rename(".staging/a.txt", "a.txt", RENAME_NOREPLACE);
             t.rmdir(".staging");
             t.syncfs();
         },
         true, false},
        {"ExtractReplacingExistingFile", extractPromise(), {{"a.txt", "older"}},
         [](SyntheticTrace& t) {
             const int fd = t.open("a.txt.1.tmp");
             t.write(fd, "newer contents", 0);
             t.syncfs();
             // Done without RENAME_NOREPLACE, which would fail because a.txt exists. Until the
             // rename reaches the disk the name holds "older", then the synced new contents; both
             // are complete.
             t.rename("a.txt.1.tmp", "a.txt");
             t.syncfs();
         },
         true, true},
        // Without syncs only the names are promised: the contents may be lost.
        {"NoSyncNamesUnsyncedFiles", noSyncPromise(), {{"keep.dat", "kept"}},
         [](SyntheticTrace& t) {
             const int fd = t.open("a.txt.1.tmp");
             t.write(fd, std::string(6000, 'a'), 0);
             t.rename("a.txt.1.tmp", "a.txt", RENAME_NOREPLACE);
         },
         true, true},
        // The file ends as it was, bytes and time, but was emptied on the way.
        {"NoSyncRewritingKeptFileInPlace", noSyncPromise(), {{"keep.dat", "kept"}},
         [](SyntheticTrace& t) {
             // O_TRUNC is a change of its own, so a crash can leave keep.dat empty. The run leaves
             // the file as it was, and this promise then asks for "kept" in every state.
             const int fd = t.open("keep.dat", O_WRONLY | O_TRUNC);
             t.write(fd, "kept", 0);
             t.setTime(fd, 1'000'000'000);
         },
         true, false},
        // A scratch file of another name than the temporaries' may outlive its removal.
        {"NoSyncLeavingScratchName", noSyncPromise(), {},
         [](SyntheticTrace& t) {
             t.open("notes.log");
             // The removal may be lost, and at the crash point before it the name may already be
             // on disk. It is neither a name the folder had, nor one the run leaves, nor a
             // temporary.
             t.unlink("notes.log");
         },
         true, false},
    };
}

// gtest names a failing case by this, not by its bytes.
void PrintTo(const PromiseCase& c, std::ostream* out) { *out << c.name; }

class PowerFailurePromiseTest : public ::testing::TestWithParam<PromiseCase> {};

TEST_P(PowerFailurePromiseTest, CrashStatesKeepOrBreakThePromise) {
    const PromiseCase& c = GetParam();
    // The trace and the check start from the same snapshot, so the calls are replayed on the
    // folder they were made for.
    const FolderSnapshot before = folderHolding(c.folder);
    SyntheticTrace trace(before);
    c.run(trace);
    // Raised from 1024 to 65536 states per point so that none is sampled: a sample could miss the
    // one bad state and let a broken promise pass. crashPoints stays 0, which checks every point.
    const CheckReport report = checkRun(trace.calls(), before, c.promise, c.runSucceeded, {.statesPerPoint = 1 << 16});
    EXPECT_EQ(report.pointsSampled, 0u) << "these traces are small enough to check every state";
    EXPECT_EQ(report.crashPointsChecked, report.crashPoints);
    if (c.keepsPromise) {
        EXPECT_EQ(report.violations, 0u) << (report.violationExamples.empty() ? "" : report.violationExamples.front());
    } else {
        EXPECT_GT(report.violations, 0u);
    }
}

// gtest takes only letters, digits and underscores in these names and needs them unique, so each
// new case must be named that way.
INSTANTIATE_TEST_SUITE_P(Writers, PowerFailurePromiseTest, ::testing::ValuesIn(promiseCases()),
                         [](const auto& test) { return test.param.name; });

TEST(PowerFailureModelTest, BlockWrittenTwiceSinceItsSyncHoldsAnyOfItsVersions) {
    const FolderSnapshot before = folderHolding({});
    SyntheticTrace trace(before);
    const int fd = trace.open("a.txt");
    trace.write(fd, "first", 0);
    trace.write(fd, "SECOND", 0);
    BlockPool pool;
    CrashModel model(before, pool);
    for (const TraceEvent& event : eventsOf(trace.calls())) model.follow(event);

    // The name, the size (set twice), the block: outcome 0 of the block is "never written".
    const std::vector<PendingUnit>& units = model.pendingUnits();
    // One unit for the name, one for the size 5 after "first", one for the size 6 after "SECOND",
    // and a single one for the block, however often it was written.
    ASSERT_EQ(units.size(), 4u);
    EXPECT_EQ(units.back().outcomes, 3u);
    // The length is passed because the literal alone would end at its zero byte. Version 1 under
    // the size 6 is "first" and one zero byte.
    const std::map<uint32_t, std::string> held{{1, std::string("first\0", 6)}, {2, "SECOND"}};
    for (const auto& [version, contents] : held) {
        // Read in the order of the units: the name reached the disk, the size 5 did not, the size
        // 6 did, and the block holds the given version.
        const CrashState state = model.crashState(std::vector<uint32_t>{1, 0, 1, version});
        ASSERT_TRUE(state.entries.contains("a.txt"));
        EXPECT_TRUE(holdsExactly(state.entries.at("a.txt").file, bytesOf(contents))) << "version " << version;
    }
    // The name and the size are durable but the block never was: the file has its length, and its
    // bytes count as lost.
    const CrashState sizedButUnwritten = model.crashState(std::vector<uint32_t>{1, 0, 1, 0});
    EXPECT_TRUE(holdsLostBytes(sizedButUnwritten.entries.at("a.txt").file));
}

TEST(PowerFailureModelTest, CallsTheModelCannotFollowAreRefused) {
    const FolderSnapshot before = folderHolding({});
    struct Refused {
        const char* what;
        std::function<void(TraceCall&)> make;
    };
    const std::vector<Refused> refused{
        {"a name moved in from outside", [](TraceCall& c) {
             c.kind = CallKind::rename;
             c.path = "/elsewhere/a";
             c.path2 = "/watched/a";
         }},
        {"a shared mapping of a file in the folder", [](TraceCall& c) {
             c.kind = CallKind::unfollowable;
             c.path = "/watched/a";
         }},
        {"a symbolic link in the folder", [](TraceCall& c) {
             c.kind = CallKind::symlink;
             // For a symbolic link path is the text it holds and path2 the place where it stands,
             // so it is path2 that puts the call in the folder.
             c.path = "target";
             c.path2 = "/watched/link";
         }},
        {"a path left relative", [](TraceCall& c) {
             c.kind = CallKind::mkdir;
             // Without a leading slash, nothing in the call says which folder the path starts
             // from.
             c.path = "watched/b";
         }},
    };
    for (const Refused& r : refused) {
        // The result stays 0, so each of these counts as a call that succeeded.
        TraceCall call;
        call.function = "call";
        call.device = kDevice;
        r.make(call);
        // Made anew for each call, so that a refused one leaves nothing behind for the next.
        BlockPool pool;
        CrashModel model(before, pool);
        EXPECT_THROW(model.follow({&call, false}), TraceError) << r.what;
    }
}

TEST(PowerFailureModelTest, CallsOutsideTheFolderAreLeftAlone) {
    const FolderSnapshot before = folderHolding({{"a.txt", "a"}});
    TraceCall call;
    call.kind = CallKind::open;
    call.function = "open";
    // Begins with the same characters as the watched folder, so a prefix comparison that ignores
    // the slash would take it for a path inside.
    call.path = "/watched-not/a.txt";
    call.flags = O_WRONLY | O_CREAT;
    call.fd = 3;
    call.device = kDevice;
    call.inode = 555;
    BlockPool pool;
    CrashModel model(before, pool);
    // False means no new crash point, although the flags would create a file were the path inside
    // the folder.
    EXPECT_FALSE(model.follow({&call, false}));
    EXPECT_EQ(model.callsOnFolder(), 0u);
}

TEST(PowerFailureCheckTest, AFolderTheCallsDoNotExplainIsSaid) {
    const FolderSnapshot before = folderHolding({});
    SyntheticTrace trace(before);
    trace.write(trace.open("a.txt"), "abc", 0);
    struct Disk {
        std::map<std::string, std::string> files;
        size_t differences;
    };
    // In turn: the disk agrees with the trace, one byte differs, the disk has a file no call made,
    // and the file the trace made is missing. Each disagreement must give exactly one line.
    const std::vector<Disk> disks{{{{"a.txt", "abc"}}, 0}, {{{"a.txt", "abd"}}, 1}, {{{"a.txt", "abc"}, {"b.txt", ""}}, 1}, {{}, 1}};
    for (const Disk& disk : disks) {
        EXPECT_EQ(unexplained(trace.calls(), before, folderHolding(disk.files)).size(), disk.differences)
            << disk.files.size() << " files on disk";
    }
}

TEST(PowerFailureSelectionTest, TakesEveryCombinationWhileTheyAreFew) {
    // 2 * 3 * 2 gives 12 combinations, exactly the limit passed below, so this also pins that a
    // limit just reached still takes them all.
    const std::vector<uint32_t> counts{2, 3, 2};
    std::set<std::vector<uint32_t>> seen;
    const Selection selection = selectOutcomes(counts, 12, 1, [&](std::span<const uint32_t> outcomes) {
        seen.emplace(outcomes.begin(), outcomes.end());
    });
    EXPECT_TRUE(selection.exhaustive);
    EXPECT_EQ(selection.states, 12u);
    // The set drops repeats, so 12 entries from 12 states show that no combination came twice.
    EXPECT_EQ(seen.size(), 12u);
}

TEST(PowerFailureSelectionTest, SamplesAsManyAsAllowedStartingNearestTheRun) {
    // 40 units of two outcomes have 2^40 combinations, far more than the 100 allowed, so the
    // selection has to sample.
    const std::vector<uint32_t> counts(40, 2);
    std::vector<std::vector<uint32_t>> taken;
    const auto take = [&](uint64_t seed) {
        taken.clear();
        return selectOutcomes(counts, 100, seed, [&](std::span<const uint32_t> outcomes) {
            taken.emplace_back(outcomes.begin(), outcomes.end());
        });
    };
    const Selection selection = take(5);
    EXPECT_FALSE(selection.exhaustive);
    EXPECT_EQ(selection.states, 100u);
    ASSERT_EQ(taken.size(), 100u);
    // The first state taken loses every pending change and the second keeps them all, so both
    // extremes are checked however small the sample.
    EXPECT_EQ(taken[0], std::vector<uint32_t>(40, 0));
    EXPECT_EQ(taken[1], std::vector<uint32_t>(40, 1));
    for (const auto& outcomes : taken) {
        for (size_t i = 0; i < outcomes.size(); ++i) EXPECT_LT(outcomes[i], counts[i]);
    }
    // A copy, because the next take clears the vector and fills it again.
    const auto first = taken;
    take(5);
    EXPECT_EQ(taken, first) << "the same seed takes the same states";
    take(6);
    EXPECT_NE(taken, first);
}

}  // namespace
}  // namespace lumbra::power_failure::test
