#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "reader/archive_reader.h"
#include "tests/support/archive_builder.h"
#include "tests/support/temp_dir.h"

namespace lumbra::archive {
namespace {

using test::Bytes;
using test::bytesOf;

ArchiveIndex readBytes(const Bytes& bytes) {
    MemorySource source(std::as_bytes(std::span(bytes)));
    return readArchive(source);
}

using Place = std::pair<std::optional<uint32_t>, uint64_t>;  // (entry, offset)

std::set<Place> placesOf(const ArchiveIndex& archive) {
    std::set<Place> places;
    for (const auto& fault : archive.faults.sorted()) places.emplace(fault.entry, fault.offset);
    return places;
}

std::string describe(const ArchiveIndex& archive) {
    std::string text;
    for (const auto& fault : archive.faults.sorted()) {
        text += (fault.entry ? entryNumber(*fault.entry) : std::string("file")) + " @" +
                std::to_string(fault.offset) + ": " + fault.message + "\n";
    }
    return text;
}

// Five entries covering the cases of the layout: 3 bytes (13 bytes of zero fill), exactly 16
// (none), empty (no data, shares the next offset), a Not entry of 17 (15 of fill) and one
// without a CRC. Data area 80 bytes, the table from offset 96, 338 bytes in all.
class ArchiveReaderTest : public ::testing::Test {
protected:
    static constexpr size_t kTable = 96;
    static size_t record(size_t i) { return kTable + 48 * i; }

    test::TempDir dir;
    Bytes archive;

    void SetUp() override {
        auto noCrc = test::storeEntry("nocrc", "txt", bytesOf("hello"));
        noCrc.crcFlag = 0;
        archive = test::packArchive(
            dir / "sample.pak",
            {test::storeEntry("a", "txt", bytesOf("abc"), 0x01D8A1B2C3D4E5F6),
             test::storeEntry("sixteen", "bin", bytesOf("0123456789ABCDEF")),
             test::storeEntry("empty", "", {}),
             test::notEntry("inv", "dat", bytesOf("seventeen bytes!!")), noCrc});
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
    ASSERT_EQ(empty.size(), 18u);
    const ArchiveIndex index = readBytes(empty);
    EXPECT_TRUE(index.sound()) << describe(index);
    EXPECT_TRUE(index.tableFound);
    EXPECT_TRUE(index.entries.empty());
}

TEST(ArchiveReaderEdgeTest, NamesThatFillTheirFieldHaveNoTerminator) {
    test::TempDir dir;
    const Bytes bytes = test::packArchive(
        dir / "full.pak", {test::storeEntry("abcdefghijklmnopqrstu", "xyz", bytesOf("x"))});
    const ArchiveIndex index = readBytes(bytes);
    ASSERT_TRUE(index.sound()) << describe(index);
    EXPECT_EQ(index.entries[0].name(), "abcdefghijklmnopqrstu");
    EXPECT_EQ(index.entries[0].extension(), "xyz");
}

// One change, the closing CRC made right again: only the change itself is at fault.
struct DamageCase {
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }
    const char* what;
    std::function<void(Bytes&)> damage;
    Place expected;
    std::optional<uint32_t> unsoundEntry;  // whose data must not be used afterwards
};

class ArchiveDamageTest : public ArchiveReaderTest,
                          public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ArchiveDamageTest, ReportsTheEntryAndTheByte) {
    GetParam().damage(archive);
    test::reseal(archive);
    const ArchiveIndex index = readBytes(archive);
    EXPECT_FALSE(index.sound());
    EXPECT_TRUE(placesOf(index).contains(GetParam().expected)) << describe(index);
    if (const auto entry = GetParam().unsoundEntry) {
        ASSERT_LT(*entry, index.entries.size());
        EXPECT_FALSE(index.entries[*entry].dataSound);
    }
}

constexpr size_t kRecord0 = 96, kRecord1 = 144, kRecord2 = 192, kRecord3 = 240, kRecord4 = 288;

INSTANTIATE_TEST_SUITE_P(
    Regions, ArchiveDamageTest,
    ::testing::Values(
        DamageCase{"Magic", [](Bytes& b) { b[2] ^= 0x20; }, {std::nullopt, 2}, std::nullopt},
        DamageCase{"FlagByte", [](Bytes& b) { b[6] = 1; }, {std::nullopt, 6}, std::nullopt},
        DamageCase{"KindByte", [](Bytes& b) { b[7] = 2; }, {std::nullopt, 7}, std::nullopt},
        DamageCase{"DataAreaSize", [](Bytes& b) { test::storeU32(b, 8, 96); }, {std::nullopt, 8}, std::nullopt},
        DamageCase{"EntryCount", [](Bytes& b) { test::storeU32(b, 12, 4); }, {std::nullopt, 8}, std::nullopt},
        DamageCase{"StoredByte", [](Bytes& b) { b[17] ^= 0xFF; }, {0, 16}, 0},
        DamageCase{"ZeroFill", [](Bytes& b) { b[21] = 7; }, {0, 21}, std::nullopt},
        DamageCase{"ZeroFillOfTheLastEntry", [](Bytes& b) { b[16 + 79] = 1; }, {4, 95}, std::nullopt},
        DamageCase{"NameZeroFill", [](Bytes& b) { b[kRecord0 + 5] = 'x'; }, {0, kRecord0 + 5}, std::nullopt},
        DamageCase{"ExtensionZeroFill", [](Bytes& b) { b[kRecord2 + 22] = 'y'; },
                   {2, kRecord2 + 22}, std::nullopt},
        DamageCase{"MisalignedDataOffset", [](Bytes& b) { test::storeU32(b, kRecord1 + 24, 17); },
                   {1, kRecord1 + 24}, 1},
        DamageCase{"DataOffsetPastTheDataArea",
                   [](Bytes& b) { test::storeU32(b, kRecord3 + 24, 0x10000); },
                   {3, kRecord3 + 24}, 3},
        DamageCase{"StoredSizePastTheDataArea",
                   [](Bytes& b) { test::storeU32(b, kRecord4 + 32, 1000); },
                   {4, kRecord4 + 24}, 4},
        DamageCase{"DataOverlapsAnotherEntry",
                   [](Bytes& b) { test::storeU32(b, kRecord3 + 24, 16); },
                   {3, kRecord3 + 24}, 3},
        DamageCase{"DataOutOfSequence",
                   [](Bytes& b) { test::storeU32(b, kRecord4 + 24, 48); },  // inside entry 3's fill
                   {4, kRecord4 + 24}, std::nullopt},
        DamageCase{"CrcFlag", [](Bytes& b) { b[kRecord0 + 37] = 2; }, {0, kRecord0 + 37}, std::nullopt},
        DamageCase{"CrcWithoutFlag", [](Bytes& b) { b[kRecord4 + 38] = 0x34; },
                   {4, kRecord4 + 38}, std::nullopt},
        DamageCase{"RecordedCrc", [](Bytes& b) { b[kRecord1 + 38] ^= 1; }, {1, 32}, 1},
        DamageCase{"GapBeforeTheFirstEntry",
                   [](Bytes& b) {
                       b.insert(b.begin() + 16, 16, 0);
                       test::storeU32(b, 8, 96);
                       for (size_t r = 112; r < 112 + 5 * 48; r += 48) {
                           test::storeU32(b, r + 24, b[r + 24] + 16u);
                       }
                   },
                   {0, 112 + 24}, std::nullopt},
        DamageCase{"UnusedDataArea",
                   [](Bytes& b) {
                       b.insert(b.begin() + 96, 16, 0);
                       test::storeU32(b, 8, 96);
                   },
                   {std::nullopt, 8}, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST_F(ArchiveReaderTest, AChangeOnlyTheClosingCrcCanSeeIsReportedThere) {
    // Decoded size, encode type and time have no check of their own but the closing CRC.
    for (const size_t at : {kRecord0 + 28, kRecord0 + 36, kRecord0 + 44}) {
        Bytes damaged = archive;
        damaged[at] ^= 0x01;
        const ArchiveIndex index = readBytes(damaged);
        EXPECT_EQ(placesOf(index), (std::set<Place>{{std::nullopt, 336}})) << describe(index);
    }
    Bytes crc = archive;
    crc.back() ^= 0x80;
    EXPECT_EQ(placesOf(readBytes(crc)), (std::set<Place>{{std::nullopt, 336}}));
}

TEST_F(ArchiveReaderTest, EveryFlippedByteIsReported) {
    for (size_t at = 0; at < archive.size(); ++at) {
        Bytes damaged = archive;
        damaged[at] ^= 0x5A;
        const ArchiveIndex index = readBytes(damaged);
        EXPECT_FALSE(index.sound()) << "byte " << at;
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
    huge.insert(huge.end(), {0, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
    const ArchiveIndex claimed = readBytes(huge);
    EXPECT_EQ(placesOf(claimed), (std::set<Place>{{std::nullopt, 8}})) << describe(claimed);
}

TEST(ArchiveReaderEdgeTest, KeepsTheFirstThousandFaultsAndCountsTheRest) {
    test::TempDir dir;
    std::vector<test::PackedEntry> entries(1200, test::storeEntry("n", "", {}));
    Bytes bytes = test::packArchive(dir / "many.pak", entries);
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
    EXPECT_THROW(source->read(4, bytes), ReadError) << "past the end";
    EXPECT_FALSE(FileSource::open((dir / "missing.pak").u16string()).has_value());
    EXPECT_FALSE(FileSource::open(dir.path().u16string()).has_value());
}

}  // namespace
}  // namespace lumbra::archive
