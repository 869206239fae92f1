/*
 * Checks how entries are written to files in real temporary folders, singly through
 * writeEntryFile() and in groups through EntryFileBatch. A batch is made for one folder, filled
 * with add() and ended with commit(), which returns one outcome for each added file in the order
 * of adding. The single-file function is the reference that both sync modes of the batch must
 * match. The other tests disturb a batch: a file of the same name appears, commit() is not called,
 * the system refuses the time, or a write fails partway.
 */
#include "lumbra/files/entry_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

namespace lumbra::cli {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::filesIn;
using test::bytesOf;

// The last seven digits are a fraction of a second, so a way of writing that rounded the time
// would differ from one that kept it.
constexpr uint64_t kTime = 133500000001234567;

std::u16string nameOf(const fs::path& path) { return platform::utf8ToUtf16(path.string()); }

// The span only borrows the bytes. Several calls pass it a temporary that dies at the end of the
// statement, so add() must be done with the bytes when it returns.
std::span<const std::byte> asSpan(const Bytes& bytes) { return std::as_bytes(std::span(bytes)); }

// What a folder holds after a write: every name with its bytes, and the new file's time.
struct Result {
    EntryFileWrite outcome;
    std::set<std::string> names;
    Bytes contents;
    // Set only when the outcome is written. A kept file has the time at which the test made it,
    // which would differ from folder to folder.
    std::optional<uint64_t> time;

    // Compares every member, so a member added to Result joins the comparison without further
    // work.
    bool operator==(const Result&) const = default;
};

class EntryFileTest : public ::testing::Test {
protected:
    test::TempDir dir;

    fs::path folder(const std::string& name) {
        fs::create_directory(dir / name);
        return dir / name;
    }
};

// The batch keeps the promise of the one-file way: same outcome, same files, no temporaries.
TEST_F(EntryFileTest, ABatchWritesWhatTheOneFileWayWrites) {
    struct Case {
        const char* what;
        std::optional<std::string> existing;
        bool replace;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a new file", std::nullopt, false, test::randomBytes(5000, 1)},
        {"an empty file", std::nullopt, false, {}},
        {"an existing file is kept", "mine", false, bytesOf("theirs")},
        {"an existing file is replaced", "mine", true, bytesOf("theirs")},
    };
    for (const Case& c : cases) {
        const auto writeWith = [&](const std::string& way, auto write) {
            // The pointer difference is the index of the case, which holds only because c is a
            // reference into the array. Each way and case gets its own folder, such as reference0,
            // batched0 and unsynced0, so that no write sees the files of another.
            const fs::path target = folder(way + std::to_string(&c - cases)) / "file.bin";
            if (c.existing) test::writeFile(target, *c.existing);
            // Braced initialisers are evaluated from left to right, so the write has finished
            // before the folder is listed.
            Result result{write(target), filesIn(target.parent_path()), {}, {}};
            if (fs::exists(target)) result.contents = test::readFile(target);
            if (result.outcome == EntryFileWrite::written) result.time = platform::lastWriteTime(nameOf(target));
            return result;
        };
        const Result reference = writeWith("reference", [&](const fs::path& target) {
            return writeEntryFile(nameOf(target), asSpan(c.bytes), kTime, c.replace);
        });
        for (const auto sync : {EntryFileBatch::Sync::beforeNaming, EntryFileBatch::Sync::none}) {
            const std::string way = sync == EntryFileBatch::Sync::none ? "unsynced" : "batched";
            const Result batched = writeWith(way, [&](const fs::path& target) {
                EntryFileBatch batch(nameOf(target.parent_path()), c.replace, sync);
                batch.add(nameOf(target), asSpan(c.bytes), kTime);
                const auto outcomes = batch.commit();
                EXPECT_EQ(outcomes.size(), 1u) << c.what;
                // A failed EXPECT does not end the test, and front() on an empty vector is
                // undefined, so an empty result is turned into a failure here.
                return outcomes.empty() ? EntryFileWrite::failed : outcomes.front();
            });
            EXPECT_TRUE(batched == reference) << c.what << ", " << way;
        }
        // The reference is checked against fixed values too; otherwise both ways could be wrong
        // alike and still compare equal. A single name also shows that no temporary stayed behind.
        EXPECT_EQ(reference.names, std::set<std::string>{"file.bin"}) << c.what;
        EXPECT_EQ(reference.contents, c.existing && !c.replace ? bytesOf(*c.existing) : c.bytes) << c.what;
    }
}

// A batch that syncs names its files only at commit(), so a file may appear until then; one
// that does not sync names each file as it is added.
TEST_F(EntryFileTest, AFileThatAppearsBeforeItsNameIsGivenIsKept) {
    for (const auto sync : {EntryFileBatch::Sync::beforeNaming, EntryFileBatch::Sync::none}) {
        const bool namedAtOnce = sync == EntryFileBatch::Sync::none;
        const fs::path out = folder(namedAtOnce ? "unsynced" : "synced");
        EntryFileBatch batch(nameOf(out), false, sync);
        // The foreign file has to appear just before names are given: here before add() for the
        // unsynced batch, and after both add() calls for the synced one.
        if (namedAtOnce) test::writeFile(out / "a.txt", "theirs");
        batch.add(nameOf(out / "a.txt"), asSpan(bytesOf("ours")), kTime);
        batch.add(nameOf(out / "b.txt"), asSpan(bytesOf("ours")), kTime);
        EXPECT_EQ(filesIn(out).contains("b.txt"), namedAtOnce);
        if (!namedAtOnce) test::writeFile(out / "a.txt", "theirs");

        // The file already there costs only its own entry; b.txt is still written. The extra
        // parentheses keep the macro from splitting its argument at the comma inside the braces.
        EXPECT_EQ(batch.commit(), (std::vector{EntryFileWrite::targetExists, EntryFileWrite::written}));
        EXPECT_EQ(test::readFile(out / "a.txt"), bytesOf("theirs"));
        EXPECT_EQ(filesIn(out), (std::set<std::string>{"a.txt", "b.txt"}));
    }
}

TEST_F(EntryFileTest, ABatchLeftUncommittedLeavesNothing) {
    const fs::path out = folder("out");
    {
        // The batch is destroyed at the end of this block without commit(), and the folder is
        // looked at only after that.
        EntryFileBatch batch(nameOf(out), false);
        batch.add(nameOf(out / "a.txt"), asSpan(bytesOf("a")), kTime);
        batch.add(nameOf(out / "b.txt"), asSpan(bytesOf("b")), kTime);
    }
    EXPECT_TRUE(filesIn(out).empty());
}

#if defined(_WIN32)
// Windows takes file times up to 0x7FFFFFFFFFFFFFFF only: a file with a later one is still
// written whole and named, and says that its time was not kept.
TEST_F(EntryFileTest, AFileWhoseTimeTheSystemRefusesIsWrittenAllTheSame) {
    constexpr uint64_t kTooLate = 0x8000000000000000;
    const fs::path out = folder("late");
    EXPECT_EQ(writeEntryFile(nameOf(out / "one.txt"), asSpan(bytesOf("one")), kTooLate, false),
              EntryFileWrite::timeNotSet);
    for (const auto sync : {EntryFileBatch::Sync::beforeNaming, EntryFileBatch::Sync::none}) {
        const std::string name = sync == EntryFileBatch::Sync::none ? "unsynced.txt" : "synced.txt";
        EntryFileBatch batch(nameOf(out), false, sync);
        batch.add(nameOf(out / name), asSpan(bytesOf(name)), kTooLate);
        EXPECT_EQ(batch.commit(), std::vector{EntryFileWrite::timeNotSet}) << name;
        EXPECT_EQ(test::readFile(out / name), bytesOf(name));
    }
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"one.txt", "synced.txt", "unsynced.txt"}));
}
#endif

#if !defined(_WIN32)
// The file-size limit makes a real write fail halfway through a file.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process, so it is ignored before the limit is lowered; a write
    // past the limit then fails with an error instead. Only the soft limit changes, because an
    // unprivileged process could not raise a lowered hard limit again.
    explicit FileSizeLimit(rlim_t bytes) {
        oldAction_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit first, so that the signal is not active again while the low limit still
    // holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldAction_);
    }

private:
    rlimit old_{};
    sighandler_t oldAction_;
};

TEST_F(EntryFileTest, AWriteThatFailsInTheMiddleOfABatchLeavesNeitherPartNorTemporary) {
    const fs::path out = folder("out");
    EntryFileBatch batch(nameOf(out), false);
    std::vector<EntryFileWrite> outcomes;
    {
        // The limit counts for the whole process, so it covers only the batch and ends before the
        // expectations. 4096 bytes leave room for the two short files but not for the 100000 bytes
        // between them.
        const FileSizeLimit limit(4096);
        batch.add(nameOf(out / "before.txt"), asSpan(bytesOf("before")), kTime);
        batch.add(nameOf(out / "large.bin"), asSpan(test::randomBytes(100000, 3)), kTime);
        batch.add(nameOf(out / "after.txt"), asSpan(bytesOf("after")), kTime);
        outcomes = batch.commit();
    }
    // The failure stays with its own file: the one added after it is still written, and commit()
    // reports all three in order.
    EXPECT_EQ(outcomes, (std::vector{EntryFileWrite::written, EntryFileWrite::failed, EntryFileWrite::written}));
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"after.txt", "before.txt"}));
    EXPECT_EQ(test::readFile(out / "after.txt"), bytesOf("after"));
}
#endif

}  // namespace
}  // namespace lumbra::cli
