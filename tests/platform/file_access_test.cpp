// Files reached through the platform layer by names that are not ASCII, in the 8-bit form
// that the system takes (the ANSI code page on Windows, UTF-8 on Linux) and in UTF-16.
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "platform/file_status.h"
#include "platform/readable_file.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

const std::u16string kJapaneseName = u"\u65E5\u672C\u8A9E.pak";

class FileAccessTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path japanese = dir.path() / fs::path(kJapaneseName);
    std::u16string japaneseText = japanese.u16string();

    std::vector<fs::path> folderContents() const {
        return {fs::directory_iterator(dir.path()), fs::directory_iterator()};
    }
};

TEST_F(FileAccessTest, ReplacingFileTakesItsPathInTheSystemsEightBitText) {
    const auto native = platform::toNativePath(japaneseText);
    ASSERT_TRUE(native.has_value()) << "the system's code page holds Japanese";
    auto file = platform::ReplacingFile::create(*native);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->write(std::as_bytes(std::span("abc", 3))));
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(readFile(japanese), bytesOf("abc"));
    EXPECT_EQ(folderContents(), std::vector<fs::path>{japanese}) << "no temporary file is left";
}

// A file that appears after the last check and before the rename is not lost: the rename
// itself refuses it.
TEST_F(FileAccessTest, ReplacingFileKeepsATargetThatAppearedMeanwhile) {
    const auto native = platform::toNativePath(japaneseText);
    ASSERT_TRUE(native.has_value());
    auto file = platform::ReplacingFile::create(*native);
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->write(std::as_bytes(std::span("new", 3))));
    writeFile(japanese, "theirs");
    using platform::ReplacingFile;
    EXPECT_EQ(file->commit(ReplacingFile::ExistingTarget::keep), ReplacingFile::Commit::targetExists);
    EXPECT_EQ(readFile(japanese), bytesOf("theirs"));
    EXPECT_EQ(folderContents(), std::vector<fs::path>{japanese}) << "no temporary file is left";

    auto replacing = ReplacingFile::create(*native);
    ASSERT_TRUE(replacing.has_value());
    ASSERT_TRUE(replacing->write(std::as_bytes(std::span("new", 3))));
    EXPECT_EQ(replacing->commit(ReplacingFile::ExistingTarget::replace), ReplacingFile::Commit::done);
    EXPECT_EQ(readFile(japanese), bytesOf("new"));
}

TEST_F(FileAccessTest, ReadableFileReadsExactlyWhatIsThere) {
    writeFile(japanese, "12345");
    auto file = platform::ReadableFile::open(japaneseText);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), 5u);
    std::byte buffer[4];
    EXPECT_TRUE(file->readExactly(buffer));
    EXPECT_EQ(buffer[3], std::byte{'4'});
    EXPECT_FALSE(file->readExactly(buffer)) << "one byte is left, not four";

    EXPECT_FALSE(platform::ReadableFile::open(dir.path().u16string()).has_value())
        << "a folder is no readable file";
    EXPECT_FALSE(platform::ReadableFile::open(japaneseText + u"x").has_value());
}

TEST_F(FileAccessTest, ReadWholeTakesAFileUpToTheLimitAndNothingElse) {
    writeFile(japanese, "12345");
    EXPECT_EQ(platform::readWholeFileOrStream(japaneseText, 5), "12345");
    EXPECT_EQ(platform::readWholeFileOrStream(japaneseText, 4), std::nullopt) << "over the limit";
    writeFile(japanese, "");
    EXPECT_EQ(platform::readWholeFileOrStream(japaneseText, 0), "");
    EXPECT_EQ(platform::readWholeFileOrStream(dir.path().u16string(), 100), std::nullopt);
    EXPECT_EQ(platform::readWholeFileOrStream(japaneseText + u"x", 100), std::nullopt);
}

#ifndef _WIN32
TEST_F(FileAccessTest, ReadWholeRefusesAnEndlessStreamAtTheLimit) {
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
            told.wait_for(lock, std::chrono::seconds(20), [&] { return waitNotes > 0; });
        }
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        if (fd < 0) return;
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
    writer.join();
    EXPECT_EQ(waitNotes, 1);
    EXPECT_EQ(bytes, "first line\nsecond line\n");
}
#endif

TEST_F(FileAccessTest, PathKindTellsFilesFoldersAndNothing) {
    writeFile(japanese, "");
    EXPECT_EQ(platform::pathKind(japaneseText), platform::PathKind::file);
    EXPECT_EQ(platform::pathKind(dir.path().u16string()), platform::PathKind::directory);
    EXPECT_EQ(platform::pathKind(japaneseText + u"x"), platform::PathKind::missing);
    EXPECT_EQ(platform::pathKind(u""), platform::PathKind::missing);
}

TEST_F(FileAccessTest, LastWriteTimeIsAWindowsFileTimeThatSurvivesARoundTrip) {
    writeFile(japanese, "");
    // 2008-03-27 00:00:00 UTC plus 0.1234567 s, in 100 ns units since 1601-01-01 UTC.
    constexpr uint64_t kTime = 128510496000000000ull + 1234567;
    ASSERT_TRUE(platform::setLastWriteTime(japaneseText, kTime));
    EXPECT_EQ(platform::lastWriteTime(japaneseText), kTime);

    const std::u16string wildcard = (dir.path() / "*.pak").u16string();
    EXPECT_EQ(platform::lastWriteTime(wildcard), std::nullopt)
        << "a pattern names no file, even where the system's search would expand it";
    EXPECT_EQ(platform::lastWriteTime(japaneseText + u"x"), std::nullopt);
    EXPECT_FALSE(platform::setLastWriteTime(japaneseText + u"x", kTime));
}

}  // namespace
}  // namespace lumbra::test
