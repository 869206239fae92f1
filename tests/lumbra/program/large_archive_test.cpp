// An archive at the edge of the format: a data area of 4 GiB less 16 bytes, the most a 32-bit
// size holds at 16-byte alignment, so that the last entry's data lies just below 4 GiB and the
// table and the closing CRC beyond it. The huge first entry's bytes are zeros, written as a
// hole of a sparse file: the file costs no disk, though reading it costs a pass over 4 GiB.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "common/crc16.h"
#include "common/little_endian.h"
#include "lumbra/reader.h"
#include "platform/child_process.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/allocated_size.h"
#include "tests/support/build_paths.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/reader_handle.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

const std::string kLumbra = buildPath(LUMBRA_TEST_BIN_DIR) + "lumbra";
constexpr int kTimeoutSeconds = 600;

constexpr uint32_t kDataAreaSize = 0xFFFFFFF0;
constexpr uint32_t kHugeSize = kDataAreaSize - 16;  // zeros, a multiple of 16: no fill
const std::string kLastContents = "last entry\n";
constexpr uint64_t kHugeTime = 133000000000000000;
constexpr uint64_t kLastTime = 133000000012345678;

struct Record {
    std::string name, extension;
    uint32_t dataOffset, size;
    uint16_t crc;
    uint64_t time;
};

std::array<std::byte, 48> recordBytes(const Record& record) {
    std::array<std::byte, 48> bytes{};
    std::memcpy(bytes.data(), record.name.data(), record.name.size());
    std::memcpy(bytes.data() + 21, record.extension.data(), record.extension.size());
    storeLittleEndian32(bytes.data() + 24, record.dataOffset);
    storeLittleEndian32(bytes.data() + 28, record.size);  // Store: decoded = stored
    storeLittleEndian32(bytes.data() + 32, record.size);
    bytes[37] = std::byte{1};
    storeLittleEndian16(bytes.data() + 38, record.crc);
    storeLittleEndian32(bytes.data() + 40, static_cast<uint32_t>(record.time));
    storeLittleEndian32(bytes.data() + 44, static_cast<uint32_t>(record.time >> 32));
    return bytes;
}

// The archive as the packer would write it, but the zeros are skipped, not written; their CRCs
// come from crc16Concat, so that no 4 GiB buffer is needed. False when it cannot be written.
bool writeSparseArchive(const fs::path& path) {
    std::array<std::byte, 16> header{};
    std::memcpy(header.data(), "Lumbra", 6);
    header[7] = std::byte{3};
    storeLittleEndian32(header.data() + 8, kDataAreaSize);
    storeLittleEndian32(header.data() + 12, 2);
    std::array<std::byte, 16> last{};
    std::memcpy(last.data(), kLastContents.data(), kLastContents.size());
    const auto lastData = std::span(last).first(kLastContents.size());

    const uint16_t hugeCrc = crc16Concat(kCrc16Initial, 0, kHugeSize);
    const auto table = {recordBytes({"huge", "bin", 0, kHugeSize, hugeCrc, kHugeTime}),
                        recordBytes({"last", "txt", kHugeSize, static_cast<uint32_t>(kLastContents.size()),
                                     crc16(lastData), kLastTime})};
    uint16_t fileCrc = crc16(header);
    fileCrc = crc16Concat(fileCrc, 0, kHugeSize);
    fileCrc = crc16Update(fileCrc, last);
    std::ofstream out(path, std::ios::binary);
    const auto put = [&](std::span<const std::byte> bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    put(header);
    out.seekp(static_cast<std::streamoff>(16 + uint64_t{kHugeSize}));
    put(last);
    for (const auto& record : table) {
        put(record);
        fileCrc = crc16Update(fileCrc, record);
    }
    std::array<std::byte, 2> closing{};
    storeLittleEndian16(closing.data(), fileCrc);
    put(closing);
    out.close();
    return out.good();
}

constexpr uint64_t kArchiveSize = 16 + uint64_t{kDataAreaSize} + 2 * 48 + 2;

// One archive for the suite: each case runs in a process of its own, so each writes it anew,
// which costs a few writes.
class LargeArchiveTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path archive = dir / "edge.pak";

    void SetUp() override {
        // A hole of 64 MiB first: where the file system fills holes with real zeros, the 4 GiB
        // file would cost 4 GiB of disk.
        const fs::path probe = dir / "probe";
        {
            std::ofstream out(probe, std::ios::binary);
            out.seekp(64 << 20);
            out.put('x');
        }
        const auto probeAllocated = allocatedBytes(probe);
        if (!probeAllocated || *probeAllocated >= (32u << 20)) {
            GTEST_SKIP() << "the file system under " << dir.path()
                         << " does not keep sparse files (a 64 MiB hole took "
                         << (probeAllocated ? std::to_string(*probeAllocated) : "an unknown number of")
                         << " bytes)";
        }
        ASSERT_TRUE(writeSparseArchive(archive));
        ASSERT_EQ(fs::file_size(archive), kArchiveSize);
        const auto allocated = allocatedBytes(archive);
        ASSERT_TRUE(allocated.has_value());
        ASSERT_LT(*allocated, uint64_t{1} << 20) << "the archive's zeros were written to disk";
    }

    platform::ChildProcessResult lumbra(std::vector<std::string> arguments) {
        const std::string command = arguments.front();
        auto result = runProgram({kLumbra, std::move(arguments), dir.path(), {}, kTimeoutSeconds});
        std::cout << "lumbra " << command << ": " << result.seconds << " s, peak "
                  << (result.peakMemoryBytes >> 20) << " MiB resident\n";
        return result;
    }
};

Reader openReader(const fs::path& path) {
    LumbraReader* reader = nullptr;
    EXPECT_EQ(lumbra_reader_open(path.string().c_str(), &reader), LUMBRA_READER_OK);
    return Reader(reader);
}

// What a reader that cannot hold the huge entry still gives: the table, the last entry's
// bytes from just below 4 GiB, and the huge entry's end.
void expectLastEntryReads(const LumbraReader* reader) {
    ASSERT_EQ(lumbra_reader_entry_count(reader), 2u);
    uint32_t index = 0;
    ASSERT_EQ(lumbra_reader_find_path(reader, "LAST.TXT", &index), LUMBRA_READER_OK);
    EXPECT_EQ(index, 1u);
    LumbraEntryInfo info{};
    ASSERT_EQ(lumbra_reader_entry_info(reader, 0, &info), LUMBRA_READER_OK);
    EXPECT_EQ(info.stored_size, kHugeSize);
    EXPECT_EQ(info.decoded_size, kHugeSize);
    ASSERT_EQ(lumbra_reader_entry_info(reader, 1, &info), LUMBRA_READER_OK);
    EXPECT_EQ(info.last_write_time, kLastTime);

    std::string last(kLastContents.size(), '\0');
    ASSERT_EQ(lumbra_reader_read(reader, 1, last.data(), last.size()), LUMBRA_READER_OK);
    EXPECT_EQ(last, kLastContents);
    std::array<uint8_t, 32> tail{};
    tail.fill(0xEE);
    size_t length = 0;
    ASSERT_EQ(lumbra_reader_read_stored_part(reader, 0, kHugeSize - 16, tail.data(), tail.size(), &length),
              LUMBRA_READER_OK);
    EXPECT_EQ(length, 16u) << "the part ends with the entry";
    EXPECT_EQ(tail[0], 0);
    EXPECT_EQ(tail[15], 0);
    EXPECT_EQ(tail[16], 0xEE);
}

TEST_F(LargeArchiveTest, TheReaderLibraryOpensFindsReadsAndVerifiesIt) {
    const Reader reader = openReader(archive);
    ASSERT_TRUE(reader);
    expectLastEntryReads(reader.get());
    EXPECT_EQ(lumbra_reader_verify(reader.get()), LUMBRA_READER_OK);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
// A 32-bit process has no room for a 4 GiB view of the file: the reader reads it piece by piece
// instead, and only the huge entry itself, which no buffer of such a process holds, fails.
TEST_F(LargeArchiveTest, WithoutRoomToMapItTheReaderReadsItPieceByPiece) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!limitAddressSpace(uint64_t{3} << 30)) std::exit(3);
            const Reader reader = openReader(archive);
            if (!reader) std::exit(4);
            expectLastEntryReads(reader.get());
            if (::testing::Test::HasFailure()) std::exit(5);
            std::exit(lumbra_reader_verify(reader.get()) == LUMBRA_READER_E_OUT_OF_MEMORY ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
}

// lumbra in the same straits: the huge entry is a fault of its own, the rest goes on.
TEST_F(LargeArchiveTest, WithoutRoomForTheHugeEntryLumbraNamesItAndGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!limitAddressSpace(uint64_t{3} << 30)) std::exit(3);
            const auto tested = lumbra({"test", "edge.pak"});
            if (tested.exitCode != 1) std::exit(4);
            if (tested.standardOutput.find("entry 1 \"huge.bin\", byte 16: there is not enough memory for the " +
                                           std::to_string(kHugeSize) + " stored bytes") == std::string::npos) {
                std::exit(5);
            }
            const auto extracted = lumbra({"extract", "edge.pak", "-o", "out"});
            if (extracted.exitCode != 1 || fs::exists(dir / "out" / "huge.bin")) std::exit(6);
            std::exit(readFile(dir / "out" / "last.txt") == bytesOf(kLastContents) ? 0 : 7);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

TEST_F(LargeArchiveTest, LumbraListsTestsAndExtractsItsLastEntry) {
    const auto listed = lumbra({"list", "edge.pak"});
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    EXPECT_NE(listed.standardOutput.find("huge.bin"), std::string::npos) << listed.standardOutput;
    EXPECT_NE(listed.standardOutput.find(std::to_string(kHugeSize)), std::string::npos);
    EXPECT_NE(listed.standardOutput.find("last.txt"), std::string::npos);
    EXPECT_NE(listed.standardOutput.find(std::to_string(uint64_t{kHugeSize} + kLastContents.size())),
              std::string::npos)
        << "the totals pass 4 GiB";

    const auto tested = lumbra({"test", "edge.pak"});
    EXPECT_EQ(tested.exitCode, 0) << tested.standardOutput << tested.standardError;
    EXPECT_EQ(tested.standardOutput, "edge.pak: OK (2 entries)\n");

    const auto extracted = lumbra({"extract", "edge.pak", "last.txt", "-o", "out"});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.standardError;
    EXPECT_EQ(readFile(dir / "out" / "last.txt"), bytesOf(kLastContents));
    EXPECT_FALSE(fs::exists(dir / "out" / "huge.bin"));
}

}  // namespace
}  // namespace lumbra::test
