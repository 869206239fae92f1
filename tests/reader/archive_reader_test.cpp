/*
 * Checks the archive reader by packing small archives, damaging their bytes and comparing the
 * logged faults with the expected entry and byte offset. Tests that reseal after the damage leave
 * the closing CRC matching, so a finer check has to catch the change; tests that do not reseal
 * expect the CRC to notice it. File access, size conversion and running out of memory are tested
 * apart from the sample archive.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "reader/archive_reader.h"
#include "tests/reader/sample_archive.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/archive_builder.h"
#include "tests/support/temp_dir.h"

namespace lumbra::archive {
namespace {

using test::Bytes;
using test::bytesOf;

// The source ends with this call while the index lives on, so callers can use only what the index
// itself holds. Reading stored bytes afterwards takes a new source over the same bytes.
ArchiveIndex readBytes(const Bytes& bytes) {
    MemorySource source(std::as_bytes(std::span(bytes)));
    return readArchive(source);
}

using test::Place;

// Drops the messages and the order and merges faults at the same place, so tests compare positions
// only. An entry of nullopt stands for a fault of the file as a whole.
std::set<Place> placesOf(const ArchiveIndex& archive) {
    std::set<Place> places;
    for (const auto& fault : archive.faults.sorted()) places.emplace(fault.entry, fault.offset);
    return places;
}

// Gives one line per fault, such as "file @336: " and its message, to explain a failed
// expectation.
std::string describe(const ArchiveIndex& archive) {
    std::string text;
    for (const auto& fault : archive.faults.sorted()) {
        text += (fault.entry ? entryNumber(*fault.entry) : std::string("file")) + " @" +
                std::to_string(fault.offset) + ": " + fault.message + "\n";
    }
    return text;
}

// The sample archive of tests/reader/sample_archive.h.
class ArchiveReaderTest : public ::testing::Test {
protected:
    static constexpr size_t kTable = 96;
    static size_t record(size_t i) { return kTable + 48 * i; }

    test::TempDir dir;
    Bytes archive;

    void SetUp() override {
        archive = test::packSampleArchive(dir / "sample.pak");
        // 16 bytes of header + 80 of data + 5 records of 48 + 2 of closing CRC = 338. Tests rely
        // on fixed offsets such as 336 for the CRC, so a sample of another size has to stop here.
        ASSERT_EQ(archive.size(), 338u);
    }
};

TEST_F(ArchiveReaderTest, ReadsASoundArchive) {
    const ArchiveIndex index = readBytes(archive);
    EXPECT_TRUE(index.sound()) << describe(index);
    ASSERT_TRUE(index.tableFound);
    EXPECT_EQ(index.header.dataAreaSize, 80u);
    ASSERT_EQ(index.entries.size(), 5u);

    const ArchiveEntry& a = index.entries[0];
    EXPECT_EQ(a.name(), "a");
    EXPECT_EQ(a.extension(), "txt");
    EXPECT_EQ(a.decodedSize, 3u);
    EXPECT_EQ(a.storedSize, 3u);
    EXPECT_EQ(a.crc, 0x61DA);
    EXPECT_EQ(a.lastWriteTime, 0x01D8A1B2C3D4E5F6u);
    EXPECT_EQ(a.recordOffset, 96u);

    std::vector<uint32_t> offsets;
    for (const auto& entry : index.entries) {
        EXPECT_TRUE(entry.dataSound) << entry.index;
        offsets.push_back(entry.dataOffset);
    }
    // Data starts on multiples of 16: the 3 bytes at 0 are padded up to 16, and the next entry's
    // 16 bytes end at 32. Entry 2 is empty and takes no room, so entry 3 starts at 32 too.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 16, 32, 32, 64}));
    EXPECT_EQ(index.entries[2].extension(), "");
    EXPECT_EQ(index.entries[3].encodeType, 3);
    EXPECT_FALSE(index.entries[4].hasCrc());

    MemorySource source(std::as_bytes(std::span(archive)));
    const auto stored = readStoredBytes(source, index.entries[1]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()), stored.size()),
              "0123456789ABCDEF");
}

TEST(ArchiveReaderEdgeTest, AnArchiveWithoutEntriesIsSound) {
    test::TempDir dir;
    const Bytes empty = test::packArchive(dir / "empty.pak", {});
    // The 16-byte header and the 2-byte CRC are all that remains without data and records.
    ASSERT_EQ(empty.size(), 18u);
    const ArchiveIndex index = readBytes(empty);
    EXPECT_TRUE(index.sound()) << describe(index);
    EXPECT_TRUE(index.tableFound);
    EXPECT_TRUE(index.entries.empty());
}

TEST(ArchiveReaderEdgeTest, NamesThatFillTheirFieldHaveNoTerminator) {
    test::TempDir dir;
    // 21 and 3 characters fill both fields, so the reader has to stop at the field's width instead
    // of looking for a zero.
    const Bytes bytes = test::packArchive(
        dir / "full.pak", {test::storeEntry("abcdefghijklmnopqrstu", "xyz", bytesOf("x"))});
    const ArchiveIndex index = readBytes(bytes);
    ASSERT_TRUE(index.sound()) << describe(index);
    EXPECT_EQ(index.entries[0].name(), "abcdefghijklmnopqrstu");
    EXPECT_EQ(index.entries[0].extension(), "xyz");
}

// The base fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in Test a second time.
class ArchiveDamageTest : public ArchiveReaderTest,
                          public ::testing::WithParamInterface<test::DamageCase> {};

TEST_P(ArchiveDamageTest, ReportsTheEntryAndTheByte) {
    GetParam().damage(archive);
    test::reseal(archive);
    const ArchiveIndex index = readBytes(archive);
    EXPECT_FALSE(index.sound());
    // One damage may upset several checks, so the expected place has to be among the faults but
    // need not be the only one.
    EXPECT_TRUE(placesOf(index).contains(GetParam().expected)) << describe(index);
    if (const auto entry = GetParam().unsoundEntry) {
        ASSERT_LT(*entry, index.entries.size());
        EXPECT_FALSE(index.entries[*entry].dataSound);
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, ArchiveDamageTest, ::testing::ValuesIn(test::damageCases()),
                         [](const auto& testCase) { return std::string(testCase.param.what); });

using test::kRecord0;

TEST_F(ArchiveReaderTest, AChangeOnlyTheClosingCrcCanSeeIsReportedThere) {
    // Decoded size, encode type and time have no check of their own but the closing CRC.
    for (const size_t at : {kRecord0 + 28, kRecord0 + 36, kRecord0 + 44}) {
        Bytes damaged = archive;
        damaged[at] ^= 0x01;
        const ArchiveIndex index = readBytes(damaged);
        // The bytes are not resealed, and the whole set is compared: a fault anywhere but at 336
        // fails the test.
        EXPECT_EQ(placesOf(index), (std::set<Place>{{std::nullopt, 336}})) << describe(index);
    }
    Bytes crc = archive;
    // This changes the CRC's second byte, at 337, yet the fault is placed at 336, where the CRC
    // starts.
    crc.back() ^= 0x80;
    EXPECT_EQ(placesOf(readBytes(crc)), (std::set<Place>{{std::nullopt, 336}}));
}

TEST_F(ArchiveReaderTest, EveryFlippedByteIsReported) {
    for (size_t at = 0; at < archive.size(); ++at) {
        Bytes damaged = archive;
        // XOR with a nonzero value changes the byte whatever it held.
        damaged[at] ^= 0x5A;
        const ArchiveIndex index = readBytes(damaged);
        EXPECT_FALSE(index.sound()) << "byte " << at;
        // A flip in the header can keep the table from being found, and then no CRC fault is asked
        // for. Otherwise the CRC has to notice a flip at any offset from 0 to 335, whatever else
        // is reported.
        if (index.tableFound && at < archive.size() - 2) {
            EXPECT_TRUE(placesOf(index).contains({std::nullopt, 336})) << "byte " << at;
        }
    }
}

TEST_F(ArchiveReaderTest, ATruncatedOrExtendedFileSaysHowMuchIsMissing) {
    for (size_t length = 0; length < archive.size(); ++length) {
        const Bytes cut(archive.begin(), archive.begin() + static_cast<ptrdiff_t>(length));
        const ArchiveIndex index = readBytes(cut);
        EXPECT_FALSE(index.tableFound) << length;
        EXPECT_TRUE(index.entries.empty());
        const auto faults = index.faults.sorted();
        ASSERT_FALSE(faults.empty()) << length;
        // Below 18 bytes a header and a CRC do not fit, and the last fault points to where the
        // file ends. From 18 on, the sizes at offset 8 tell the full length: a cut at 300 reports
        // "38 missing".
        if (length < 18) {
            EXPECT_EQ(faults.back().offset, length);
        } else {
            ASSERT_EQ(faults.size(), 1u) << describe(index);
            EXPECT_EQ(faults[0].offset, 8u);
            EXPECT_NE(faults[0].message.find(std::to_string(338 - length) + " missing"),
                      std::string::npos)
                << faults[0].message;
        }
    }
    Bytes longer = archive;
    longer.push_back(0);
    const auto faults = readBytes(longer).faults.sorted();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].message.find("1 too many"), std::string::npos) << faults[0].message;
}

TEST(ArchiveReaderEdgeTest, AFileThatIsNoArchiveAtAll) {
    const ArchiveIndex text = readBytes(bytesOf("just some text, nothing else here"));
    EXPECT_TRUE(placesOf(text).contains({std::nullopt, 0})) << describe(text);
    EXPECT_FALSE(text.tableFound);
    // A header claiming the largest sizes is refused by the length check, before any allocation.
    Bytes huge = bytesOf("Lumbra");
    // Together with the six letters this makes 18 bytes, just enough to get past the minimum
    // length. The claimed size is 16 + 49 x 0xFFFFFFFF + 2, about 210 GB, so the sum has to be
    // made in more than 32 bits.
    huge.insert(huge.end(), {0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
    const ArchiveIndex claimed = readBytes(huge);
    EXPECT_EQ(placesOf(claimed), (std::set<Place>{{std::nullopt, 8}})) << describe(claimed);
}

TEST(ArchiveReaderEdgeTest, KeepsTheFirstThousandFaultsAndCountsTheRest) {
    test::TempDir dir;
    std::vector<test::PackedEntry> entries(1200, test::storeEntry("n", "", {}));
    Bytes bytes = test::packArchive(dir / "many.pak", entries);
    // Without data the table follows the 16-byte header directly, so this changes byte 10 of each
    // record. Resealing keeps the CRC from adding a fault, which makes the total exactly 1200.
    for (size_t i = 0; i < entries.size(); ++i) bytes[16 + 48 * i + 10] = 'x';
    test::reseal(bytes);
    const ArchiveIndex index = readBytes(bytes);
    EXPECT_EQ(index.faults.total(), 1200u);
    EXPECT_EQ(index.faults.sorted().size(), FaultLog::kKeptFaults);
}

TEST(FileSourceTest, OpensRegularFilesOnly) {
    test::TempDir dir;
    test::writeFile(dir / "file.pak", "Lumbra");
    auto source = FileSource::open((dir / "file.pak").u16string());
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(source->size(), 6u);
    std::array<std::byte, 3> bytes{};
    source->read(3, bytes);
    EXPECT_EQ(std::to_integer<char>(bytes[0]), 'b');
    // Offset 4 + 3 bytes = 7, one more than the file's 6: a read that cannot be filled throws
    // instead of returning fewer bytes.
    EXPECT_THROW(source->read(4, bytes), ReadError) << "past the end";
    EXPECT_FALSE(FileSource::open((dir / "missing.pak").u16string()).has_value());
    EXPECT_FALSE(FileSource::open(dir.path().u16string()).has_value());
}

// A 32-bit build holds sizes in 32 bits: 48 x count must not wrap into a small table there.
TEST(SizeInMemoryTest, SizesThatDoNotFitAreRefusedInsteadOfWrapped) {
    // Cut to 32 bits, the product would be 32, less than a single record. One entry fewer gives
    // 0xFFFFFFF0, which still fits, so the two checks sit on either side of the limit.
    constexpr uint64_t kWrappingCount = 0x05555556;  // 48 x count = 4 GiB + 32
    EXPECT_EQ(sizeInMemory<uint32_t>(kRecordSize * kWrappingCount), std::nullopt);
    EXPECT_EQ(sizeInMemory<uint32_t>(kRecordSize * (kWrappingCount - 1)), 0xFFFFFFF0u);
    EXPECT_EQ(sizeInMemory<uint64_t>(kRecordSize * 0xFFFFFFFFull), kRecordSize * 0xFFFFFFFFull);
}

// What a 32-bit build meets with every entry above 2 GiB, here with the one size a 64-bit
// vector cannot hold either.
TEST(ResizeInMemoryTest, ASizeNoVectorHoldsIsMemoryThatRunsOut) {
    ByteBuffer buffer(5);
    // A plain vector resize beyond max_size() throws std::length_error; here it has to arrive as
    // std::bad_alloc, so that callers handle both kinds of shortage in one way.
    EXPECT_THROW(resizeInMemory(buffer, uint64_t{buffer.max_size()} + 1), std::bad_alloc);
    EXPECT_EQ(buffer.size(), 5u) << "unchanged";
    std::vector<std::byte> plain;
    EXPECT_THROW(resizeInMemory(plain, uint64_t{plain.max_size()} + 1), std::bad_alloc);
    resizeInMemory(buffer, 3);
    EXPECT_EQ(buffer.size(), 3u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(_WIN32)
// In a child whose address space is capped as a 32-bit process's is, memory for an entry's
// stored bytes runs out: that is the entry's fault, not the end of the program.
TEST(StoredBytesDeathTest, MemoryThatRunsOutIsTheEntrysFault) {
    // The threadsafe style runs the test program anew for the child, and the address space limit
    // set there does not touch the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ArchiveEntry huge;
    // The index counts from 0 but messages count from 1, so this entry is reported as "entry 5".
    huge.index = 4;
    huge.storedSize = 0xFFFFFFF0;
    huge.dataSound = true;
    const Bytes bytes(16);
    EXPECT_EXIT(
        {
            if (!test::limitAddressSpace(uint64_t{1} << 31)) std::exit(3);
            MemorySource source(std::as_bytes(std::span(bytes)));
            try {
                // The source holds only 16 bytes, so memory has to be asked for before the read is
                // tried; otherwise a different error would come first.
                readStoredBytes(source, huge);
            } catch (const EntryMemoryError& error) {
                std::exit(std::string(error.what()).find("entry 5") != std::string::npos ? 0 : 2);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace lumbra::archive
