// Files reached through the platform layer by UTF-16 names that the 8-bit code page of a
// Japanese Windows cannot hold: every call must take the name as it is.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#endif

#include "platform/directory_creation.h"
#include "platform/file_status.h"
#include "platform/file_system_sync.h"
#include "platform/path_resolution.h"
#include "platform/readable_file.h"
#include "platform/replacing_file.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

// Japanese, then U+00E9 and U+4E02, which code page 932 has no bytes for.
const std::u16string kWideName = u"\u65E5\u672C\u8A9E caf\u00E9 \u4E02.pak";

// GoogleTest builds a new fixture object for each TEST_F, so the tests share no folder state. The
// target is named in two forms: `wide` for std::filesystem and the test helpers, `wideText` for
// the platform calls. A file written through one form and read through the other shows that both
// reach the same name.
class FileAccessTest : public ::testing::Test {
protected:
    TempDir dir;
    // Members are initialised in the order they are declared, and each of these is built from the
    // one above it, so the order must stay dir, wide, wideText.
    fs::path wide = dir.path() / fs::path(kWideName);
    std::u16string wideText = wide.u16string();

    // Lists one level, in whatever order the system gives. Comparing the result with a fixed
    // vector is sound for a single entry; with more, it would need sorting first.
    std::vector<fs::path> folderContents() const {
        return {fs::directory_iterator(dir.path()), fs::directory_iterator()};
    }
};

TEST_F(FileAccessTest, ReplacingFileWritesUnderAnyName) {
    auto file = platform::ReplacingFile::create(wideText);
    ASSERT_TRUE(file.has_value());
    // The count 3 leaves out the literal's closing NUL, which would otherwise be a fourth byte in
    // the file.
    ASSERT_TRUE(file->write(std::as_bytes(std::span("abc", 3))));
    const auto fileSystem = platform::FileSystemSync::open(dir.path().u16string());
    ASSERT_NE(fileSystem, nullptr);
    ASSERT_TRUE(fileSystem->sync());
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(readFile(wide), bytesOf("abc"));
    EXPECT_EQ(folderContents(), std::vector<fs::path>{wide}) << "no temporary file is left";
}

// A file that appears after the last check and before the rename is not lost: the rename
// itself refuses it.
TEST_F(FileAccessTest, ReplacingFileKeepsATargetThatAppearedMeanwhile) {
    // Created while the target is still absent. The target is written only after the new bytes
    // are, so it is the commit that has to notice it.
    auto file = platform::ReplacingFile::create(wideText);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->write(std::as_bytes(std::span("new", 3))));
    writeFile(wide, "theirs");
    using platform::ReplacingFile;
    EXPECT_EQ(file->commit(ReplacingFile::ExistingTarget::keep), ReplacingFile::Commit::targetExists);
    EXPECT_EQ(readFile(wide), bytesOf("theirs"));
    // Checked while `file` is still alive, so the refused commit itself has removed the temporary,
    // not the destructor.
    EXPECT_EQ(folderContents(), std::vector<fs::path>{wide}) << "no temporary file is left";

    // The same name again with a new object, this time with the target there from the start:
    // create accepts that, and the choice given to commit decides what happens to the old
    // contents.
    auto replacing = ReplacingFile::create(wideText);
    ASSERT_TRUE(replacing.has_value());
    ASSERT_TRUE(replacing->write(std::as_bytes(std::span("new", 3))));
    EXPECT_EQ(replacing->commit(ReplacingFile::ExistingTarget::replace), ReplacingFile::Commit::done);
    EXPECT_EQ(readFile(wide), bytesOf("new"));
}

#ifndef _WIN32
// File systems without RENAME_NOREPLACE (FUSE exFAT, some network file systems) or without hard
// links too: a commit that keeps an existing target falls back to what they can do, and says
// when a step failed.
TEST_F(FileAccessTest, AKeepingCommitFallsBackToWhatTheFileSystemCanDo) {
    using platform::CommitStep;
    using Commit = platform::ReplacingFile::Commit;
    // The three numbers are errno values that the hook reports for a step; 0 lets the step run for
    // real. `targetExists` puts a foreign file in place before the commit.
    struct Case {
        const char* what;
        int renameError, linkError, unlinkError;
        bool targetExists;
        Commit result;
        std::optional<std::string> target;  // what the target holds afterwards
        size_t files;                        // in the folder afterwards
    };
    // The kind of error decides the path. EINVAL or ENOSYS from the rename leads on to the link,
    // and EPERM from the link leads on to the check, while EIO at either step ends the commit and
    // leaves the folder empty. In the fourth row the link has already given the target its name
    // when the unlink fails, so target and temporary both remain: 2 files.
    const Case cases[] = {
        {"no RENAME_NOREPLACE: a link", EINVAL, 0, 0, false, Commit::done, "new", 1},
        {"no link either: a check, then a rename", EINVAL, EPERM, 0, false, Commit::done, "new", 1},
        {"no link either: an existing target is kept", ENOSYS, EPERM, 0, true, Commit::targetExists, "theirs", 1},
        {"a link whose temporary cannot be unlinked", EINVAL, 0, EIO, false, Commit::temporaryLeft, "new", 2},
        {"a link that fails", EINVAL, EIO, 0, false, Commit::failed, std::nullopt, 0},
        {"a rename that fails", EIO, 0, 0, false, Commit::failed, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        // `c` refers into the array, so the pointer difference is the row's index; a copy of the
        // row would break it. A folder for each row keeps the file count free of what earlier rows
        // left behind.
        const fs::path folder = dir.path() / std::to_string(&c - cases);
        fs::create_directory(folder);
        const fs::path target = folder / "file.bin";
        auto file = platform::ReplacingFile::create(target.u16string());
        ASSERT_TRUE(file.has_value());
        ASSERT_TRUE(file->write(std::as_bytes(std::span("new", 3))));
        if (c.targetExists) writeFile(target, "theirs");
        // The hook holds references to this turn's locals, so it must be taken out before the turn
        // ends. No ASSERT may stand between here and the reset: it would return from the test with
        // the hook still installed.
        platform::failCommitStepsForTests([&](CommitStep step) {
            switch (step) {
                case CommitStep::renameWithoutReplacing: return c.renameError;
                case CommitStep::link: return c.linkError;
                case CommitStep::unlinkTemporary: return c.unlinkError;
                // Folder syncs succeed here; their failure has its own test below.
                case CommitStep::syncFolder: return 0;
            }
            return 0;
        });
        const Commit result = file->commit(platform::ReplacingFile::ExistingTarget::keep);
        platform::failCommitStepsForTests({});
        EXPECT_EQ(result, c.result) << c.what;
        // A missing target becomes nullopt and is never opened, which keeps "no file" apart from
        // "an empty file".
        EXPECT_EQ(fs::exists(target) ? std::optional(readFile(target)) : std::nullopt,
                  c.target ? std::optional(bytesOf(*c.target)) : std::nullopt)
            << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), c.files) << c.what;
    }
}
// A commit that makes the bytes durable makes their name durable too: the folder is synced
// after the rename, and a sync that fails fails the commit. One whose bytes were left to a
// later sync of the whole file system leaves the name to it as well.
TEST_F(FileAccessTest, ADurableCommitSyncsTheFolderOfItsName) {
    using platform::CommitStep;
    using platform::ReplacingFile;
    // `folderError` is what the hook reports for the folder's sync, and `folderSyncs` is how often
    // commit is expected to ask for one.
    struct Case {
        const char* what;
        bool finishedFirst;
        int folderError;
        bool committed;
        int folderSyncs;
    };
    // The last row sets EIO as well, yet expects success and 0 syncs: if commit did sync the
    // folder, the injected error would fail it.
    const Case cases[] = {
        {"synced here", false, 0, true, 1},
        {"synced here, the folder's sync fails", false, EIO, false, 1},
        {"left to a file system sync", true, EIO, true, 0},
    };
    for (const Case& c : cases) {
        const fs::path target = dir.path() / (std::to_string(&c - cases) + ".bin");
        auto file = ReplacingFile::create(target.u16string());
        ASSERT_TRUE(file.has_value());
        ASSERT_TRUE(file->write(std::as_bytes(std::span("new", 3))));
        if (c.finishedFirst) {
            // Must come before commit, which then leaves durability to the caller. An ASSERT is
            // harmless at this point because the hook is not installed yet.
            ASSERT_TRUE(file->finishWriting(ReplacingFile::Durability::syncFileSystem));
        }
        int folderSyncs = 0;
        platform::failCommitStepsForTests([&](CommitStep step) {
            // The other steps run for real, so the file does get its name and the folder's sync is
            // the one thing that varies.
            if (step != CommitStep::syncFolder) return 0;
            // Counted before the error is returned, so a sync that fails counts too, as the second
            // row expects.
            ++folderSyncs;
            return c.folderError;
        });
        const bool committed = file->commit();
        platform::failCommitStepsForTests({});
        EXPECT_EQ(committed, c.committed) << c.what;
        EXPECT_EQ(folderSyncs, c.folderSyncs) << c.what;
    }
}
#endif

TEST_F(FileAccessTest, ReadableFileReadsExactlyWhatIsThere) {
    writeFile(wide, "12345");
    auto file = platform::ReadableFile::open(wideText);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), 5u);
    std::byte buffer[4];
    // The buffer's size says how much to read, and the position moves on: after 4 of the 5 bytes,
    // the next request for 4 finds one and fails instead of giving a short read.
    EXPECT_TRUE(file->readExactly(buffer));
    EXPECT_EQ(buffer[3], std::byte{'4'});
    EXPECT_FALSE(file->readExactly(buffer)) << "one byte is left, not four";

    EXPECT_FALSE(platform::ReadableFile::open(dir.path().u16string()).has_value())
        << "a folder is no readable file";
    EXPECT_FALSE(platform::ReadableFile::open(wideText + u"x").has_value());
}

// Readers on several threads share one open file; a position shared between them would hand
// one reader the bytes another asked for.
TEST_F(FileAccessTest, ReadAtReadsFromItsOwnOffsetWhileOthersRead) {
    const Bytes contents = randomBytes(1 << 16, 7);
    writeFile(wide, contents);
    const auto file = platform::ReadableFile::open(wideText);
    ASSERT_TRUE(file.has_value());
    std::array<std::byte, 4> tail{};
    // A range that runs past the end fails as a whole. With 65536 bytes, offset 65534 leaves two,
    // while offset 65532 is the last from which four can be read.
    EXPECT_FALSE(file->readAt(contents.size() - 2, tail)) << "two bytes are left, not four";
    EXPECT_TRUE(file->readAt(contents.size() - 4, tail));
    EXPECT_EQ(tail[3], std::byte{contents.back()});

    std::atomic<int> wrongReads{0};
    std::vector<std::thread> readers;
    // The threads start one byte apart, so their ranges overlap. Each steps 97 bytes but reads 61,
    // so no read begins where the last one ended and a shared position would show. Thread 0 ends
    // at offset 97 * 675 = 65475, and 65475 + 61 is exactly the file's size.
    for (size_t first = 0; first < 4; ++first) {
        // `first` is captured by value because the loop changes it while the threads run. The file
        // and its contents are captured by reference and outlive the threads, which are joined
        // below.
        readers.emplace_back([&, first] {
            std::array<std::byte, 61> piece{};
            for (size_t offset = first; offset + piece.size() <= contents.size(); offset += 97) {
                // The comparison runs only after a successful read. Failures are counted in an
                // atomic and checked once, after the join.
                if (!file->readAt(offset, piece) ||
                    std::memcmp(piece.data(), contents.data() + offset, piece.size()) != 0) {
                    ++wrongReads;
                }
            }
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrongReads, 0);
}

// The limit is inclusive, and a file over it gives nullopt, not its first bytes. An empty file
// gives an empty string even with a limit of 0, so callers must tell that from nullopt.
TEST_F(FileAccessTest, ReadWholeTakesAFileUpToTheLimitAndNothingElse) {
    writeFile(wide, "12345");
    EXPECT_EQ(platform::readWholeFileOrStream(wideText, 5), "12345");
    EXPECT_EQ(platform::readWholeFileOrStream(wideText, 4), std::nullopt) << "over the limit";
    writeFile(wide, "");
    EXPECT_EQ(platform::readWholeFileOrStream(wideText, 0), "");
    EXPECT_EQ(platform::readWholeFileOrStream(dir.path().u16string(), 100), std::nullopt);
    EXPECT_EQ(platform::readWholeFileOrStream(wideText + u"x", 100), std::nullopt);
}

#ifndef _WIN32
TEST_F(FileAccessTest, ReadWholeRefusesAnEndlessStreamAtTheLimit) {
    // The device never reports an end, so the call returns only because the limit is enforced
    // while reading.
    EXPECT_EQ(platform::readWholeFileOrStream(u"/dev/zero", 1 << 20), std::nullopt);
}

// The writer comes only once the reader has said that it waits, so a reader that waited
// without a word would never get its data; the writer gives up after a while to end the test.
TEST_F(FileAccessTest, ReadWholeSaysWhenANamedPipeHasNoWriterAndThenReadsItToTheEnd) {
    const fs::path pipe = dir / "list.fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::mutex mutex;
    std::condition_variable told;
    int waitNotes = 0;
    std::thread writer([&] {
        {
            std::unique_lock lock(mutex);
            // The predicate covers a note given before this wait began, which a bare wait would
            // miss. The lock ends with the block, so the open below, which can block until the
            // pipe has a reader, does not hold up the callback.
            told.wait_for(lock, std::chrono::seconds(20), [&] { return waitNotes > 0; });
        }
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        if (fd < 0) return;
        // Two separate writes: the reader must carry on past the first piece until the writer's
        // close gives it the end of the stream.
        for (const std::string_view part : {"first line\n", "second line\n"}) {
            if (::write(fd, part.data(), part.size()) < 0) break;
        }
        ::close(fd);
    });
    const auto bytes = platform::readWholeFileOrStream(pipe.u16string(), 1 << 20, [&] {
        const std::lock_guard lock(mutex);
        ++waitNotes;
        told.notify_one();
    });
    // Joined before `waitNotes` is read without the lock, and before the locals the thread refers
    // to go away.
    writer.join();
    EXPECT_EQ(waitNotes, 1);
    EXPECT_EQ(bytes, "first line\nsecond line\n");
}
#endif

TEST_F(FileAccessTest, PathKindTellsFilesFoldersAndNothing) {
    writeFile(wide, "");
    EXPECT_EQ(platform::pathKind(wideText), platform::PathKind::file);
    EXPECT_EQ(platform::pathKind(dir.path().u16string()), platform::PathKind::directory);
    // The added letter makes a neighbouring name that was never created; the tests below use it
    // the same way.
    EXPECT_EQ(platform::pathKind(wideText + u"x"), platform::PathKind::missing);
    EXPECT_EQ(platform::pathKind(u""), platform::PathKind::missing);
}

// Extraction asks what is in the way of a new file without following a link it would replace.
TEST_F(FileAccessTest, EntryKindTellsTheEntryItselfWithoutFollowingALink) {
    writeFile(wide, "");
    EXPECT_EQ(platform::entryKind(wideText), platform::EntryKind::other);
    EXPECT_EQ(platform::entryKind(dir.path().u16string()), platform::EntryKind::folder);
    EXPECT_EQ(platform::entryKind(wideText + u"x"), platform::EntryKind::none);
    EXPECT_EQ(platform::entryKind(u""), platform::EntryKind::none);
#ifndef _WIN32
    fs::create_symlink("gone", dir / "dangling");
    EXPECT_EQ(platform::entryKind((dir / "dangling").u16string()), platform::EntryKind::other)
        << "a link whose target is gone is still there";
    // The link leads to a real folder, so a query that followed it would answer `folder`.
    fs::create_directory_symlink(dir.path(), dir / "folder-link");
    EXPECT_EQ(platform::entryKind((dir / "folder-link").u16string()), platform::EntryKind::other)
        << "a link to a folder is no folder";
#endif
}

TEST_F(FileAccessTest, CreateDirectoriesMakesEveryMissingFolderOnTheWay) {
    const fs::path nested = dir.path() / fs::path(kWideName + u"-folder") / "b" / "c";
    // The result is true on failure, so EXPECT_FALSE means that the folders were made.
    EXPECT_FALSE(platform::createDirectories(nested.u16string()));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_FALSE(platform::createDirectories(nested.u16string())) << "an existing folder serves";

    // Written the Windows way, with a closing separator, as a plug-in folder is.
    EXPECT_FALSE(platform::createDirectories(dir.path().u16string() + u"\\x\\y\\"));
    // Shows that both backslashes were taken as separators; outside Windows they could as well be
    // ordinary characters of one long name.
    EXPECT_TRUE(fs::is_directory(dir / "x" / "y"));

    writeFile(wide, "");
    EXPECT_TRUE(platform::createDirectories(wideText)) << "a file is no folder";
    EXPECT_TRUE(platform::createDirectories((wide / "below").u16string())) << "nor is one below a file";
    EXPECT_TRUE(platform::createDirectories(u""));
}

TEST_F(FileAccessTest, AbsolutePathStartsRelativePathsAtTheCurrentFolder) {
    // Joined with the platform's own separator because the results are compared as text. Nothing
    // is created under this name: the path is worked out without the file being there.
    const std::u16string relative = kWideName + platform::kPreferredSeparator + u"x.pak";
    EXPECT_EQ(platform::absolutePath(relative), (fs::current_path() / fs::path(relative)).u16string());
    EXPECT_EQ(platform::absolutePath(wideText), wideText) << "an absolute path stays as it is";
    EXPECT_EQ(platform::absolutePath(u""), u"");
}

TEST_F(FileAccessTest, CanonicalPathNamesAFolderWhicheverWayLeadsThere) {
    const fs::path folder = dir.path() / fs::path(kWideName + u"-folder");
    fs::create_directories(folder / "inner");
    const auto direct = platform::canonicalPath(folder.u16string());
    ASSERT_TRUE(direct.has_value());
    // Only the end is compared, since the temporary folder may itself be reached through a link
    // that the canonical form resolves. The later checks compare with `direct` for the same
    // reason.
    EXPECT_TRUE(direct->ends_with(kWideName + u"-folder"));
    EXPECT_EQ(platform::canonicalPath((folder / "inner" / "..").u16string()), direct);
#ifndef _WIN32
    fs::create_directory_symlink(folder, dir / "link");
    EXPECT_EQ(platform::canonicalPath((dir / "link").u16string()), direct);
#endif
    EXPECT_EQ(platform::canonicalPath((dir / "missing").u16string()), std::nullopt);
}

TEST_F(FileAccessTest, LastWriteTimeIsAWindowsFileTimeThatSurvivesARoundTrip) {
    writeFile(wide, "");
    // 2008-03-27 00:00:00 UTC plus 0.1234567 s, in 100 ns units since 1601-01-01 UTC.
    constexpr uint64_t kTime = 128510496000000000ull + 1234567;
    ASSERT_TRUE(platform::setLastWriteTime(wideText, kTime));
    // The comparison is exact to 100 ns: a step that kept whole microseconds would turn the
    // closing 1234567 into 1234560.
    EXPECT_EQ(platform::lastWriteTime(wideText), kTime);

    // The pattern does match the file written above, so a lookup that expanded it would return a
    // time instead of nullopt.
    const std::u16string wildcard = (dir.path() / "*.pak").u16string();
    EXPECT_EQ(platform::lastWriteTime(wildcard), std::nullopt)
        << "a pattern names no file, even where the system's search would expand it";
    EXPECT_EQ(platform::lastWriteTime(wideText + u"x"), std::nullopt);
    EXPECT_FALSE(platform::setLastWriteTime(wideText + u"x", kTime));
}

}  // namespace
}  // namespace lumbra::test
