// The reader's core on each kind of source: a file it reads with positioned reads (where it
// cannot be mapped), a mapped file and memory must give the same bytes and codes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "reader/open_archive.h"
#include "tests/reader/sample_archive.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumbra::archive {
namespace {

using test::Bytes;
using test::bytesOf;

// make receives the archive both as a path and as bytes and uses the one it needs. Both must hold
// the same content, which the fixture's open ensures by writing the file first.
struct SourceKind {
    const char* what;
    std::function<std::unique_ptr<ByteSource>(const std::filesystem::path&, const Bytes&)> make;
};

const SourceKind kSources[] = {
    {"PositionedReads", [](const std::filesystem::path& path, const Bytes&) -> std::unique_ptr<ByteSource> {
         return std::make_unique<FileSource>(*FileSource::open(path.u16string()));
     }},
    {"Mapped", [](const std::filesystem::path& path, const Bytes&) -> std::unique_ptr<ByteSource> {
         bool regularFile = false;
         return std::make_unique<MappedSource>(*MappedSource::open(path.u16string(), regularFile));
     }},
    {"Memory", [](const std::filesystem::path&, const Bytes& bytes) -> std::unique_ptr<ByteSource> {
         // The source is built over the caller's vector, so tests pass a named vector that lives
         // longer than the archive.
         return std::make_unique<MemorySource>(std::as_bytes(std::span(bytes)));
     }},
};

class OpenArchiveTest : public ::testing::TestWithParam<SourceKind> {
protected:
    test::TempDir dir;

    // Each call overwrites the same file. A failed open is recorded without ending the test and
    // the pointer stays null, so callers must check it before use.
    std::unique_ptr<OpenArchive> open(const Bytes& bytes) {
        const auto path = dir / "sample.pak";
        test::writeFile(path, bytes);
        std::unique_ptr<OpenArchive> archive;
        EXPECT_EQ(OpenArchive::open(GetParam().make(path, bytes), archive), ReaderStatus::ok);
        return archive;
    }
};

TEST_P(OpenArchiveTest, ReadsEveryEntryAndCatchesAChangedByte) {
    Bytes bytes = test::packSampleArchive(dir / "packed.pak");
    const std::vector<std::string> contents{"abc", "0123456789ABCDEF", "", "seventeen bytes!!", "hello"};
    {
        // The inner block closes this archive before the bytes change and the file is written
        // again; a mapping still open would lie over a file being rewritten.
        const auto archive = open(bytes);
        ASSERT_TRUE(archive);
        for (uint32_t i = 0; i < contents.size(); ++i) {
            // The buffer has exactly the decoded size, so success also shows that no spare room is
            // needed; for entry 2 it is empty.
            std::vector<std::byte> buffer(contents[i].size());
            ASSERT_EQ(archive->read(i, buffer), ReaderStatus::ok) << i;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size()), contents[i]);
        }
        EXPECT_EQ(archive->verify(), ReaderStatus::ok);
    }
    bytes[17] ^= 0xFF;  // entry 0's second byte; the record's CRC no longer matches
    // With the closing CRC matching again the archive opens, and the entry's own CRC is left to
    // catch the change.
    test::reseal(bytes);
    const auto damaged = open(bytes);
    ASSERT_TRUE(damaged);
    std::array<std::byte, 3> buffer{};
    EXPECT_EQ(damaged->read(0, buffer), ReaderStatus::crcMismatch);
    // Stored bytes are checked against the CRC too, so skipping the decoding does not skip the
    // check.
    EXPECT_EQ(damaged->readStored(0, buffer), ReaderStatus::crcMismatch);
    EXPECT_EQ(damaged->verify(), ReaderStatus::crcMismatch);
}

INSTANTIATE_TEST_SUITE_P(Sources, OpenArchiveTest, ::testing::ValuesIn(kSources),
                         [](const auto& testCase) { return std::string(testCase.param.what); });

}  // namespace
}  // namespace lumbra::archive
