/*
 * Checks the archive writer byte by byte through the LBP_ calls. The order is create with a slot
 * count, fill slots, resolve positions, then save; a create, fill or destroy after the resolve
 * makes the save fail. The packer is reached without a handle, so the fixture destroys it after
 * each test. The file is a 16-byte header, the data area, one 48-byte record per slot and a
 * two-byte CRC of everything before it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "common/crc16.h"
#include "lumbra/manager.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

// A zero time leaves the last eight bytes of a record zero, which keeps expected records simple.
constexpr LB_FileTime kNoTime{0, 0};

// Bytes are promoted to int before shifting. The top one is cast first, because a value of 0x80 or
// more shifted by 24 does not fit a signed int.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class PackerTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string archive = (dir / "song.pak").string();

    // Without this the next test would start with the slots of the previous one.
    void TearDown() override { LBP_DestroyPacker(); }

    // Passes the same value for both sizes and a null pointer for empty data. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void setEntry(uint32_t index, const Bytes& data, const char* name = "e",
                  const char* ext = "bin") {
        ASSERT_EQ(LBP_SetPackingInfoA(index, name, ext, static_cast<uint32_t>(data.size()),
                                      static_cast<uint32_t>(data.size()), 0, 0, 0, &kNoTime,
                                      data.empty() ? nullptr : data.data()),
                  1);
    }

    // Resolves right before saving, so it also works after slots have changed. Tests that need a
    // missing or outdated resolve call the two functions themselves.
    Bytes save() {
        LBP_ResolvePosition();
        EXPECT_EQ(LBP_SaveToFileA(archive.c_str()), 1);
        return readFile(archive);
    }
};

TEST_F(PackerTest, WritesTheEightyTwoByteExampleExactly) {
    const Bytes abc = bytesOf("abc");
    ASSERT_EQ(LBP_CreatePacker(3, 0, 1), 1);
    ASSERT_EQ(LBP_SetPackingInfoA(0, "a", "txt", 3, 3, 0, 1, 0x61DA, &kNoTime, abc.data()), 1);
    // The 82 bytes are 16 of header, "abc" padded to 16, a 48-byte record and 2 of CRC. The header
    // holds the data area size at offset 8 and the slot count at 12, both little-endian.
    const Bytes expected = {
        0x4C, 0x75, 0x6D, 0x62, 0x72, 0x61, 0x00, 0x03, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x61, 0x62, 0x63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x61, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x74, 0x78, 0x74, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
        0x00, 0x00, 0x01, 0xDA, 0x61, 0, 0, 0, 0, 0, 0, 0, 0, 0xD3, 0x05};
    EXPECT_EQ(save(), expected);
    uint16_t slot1 = 0;
    // Saving leaves the archive's CRC in hash slot 1, the same slot the LBH_ calls use. A caller's
    // own value there does not survive a successful save.
    ASSERT_EQ(LBH_GetHashValue(1, &slot1), 1);
    EXPECT_EQ(slot1, 0x05D3);
}

TEST_F(PackerTest, EmptyPackerWritesHeaderAndItsCrc) {
    ASSERT_EQ(LBP_CreatePacker(3, 0, 0), 1);
    const Bytes file = save();
    ASSERT_EQ(file.size(), 18u);
    EXPECT_EQ(le32(file, 8), 0u);
    EXPECT_EQ(le32(file, 12), 0u);
    const uint16_t crc = crc16(std::as_bytes(std::span(file).first(16)));
    EXPECT_EQ(file[16] | file[17] << 8, crc);
}

TEST_F(PackerTest, AlignsEveryEntryToSixteenBytesWithZeroFill) {
    const Bytes one(1, 0xA1), sixteen(16, 0xB2), seventeen(17, 0xC3), none;
    ASSERT_EQ(LBP_CreatePacker(3, 0, 5), 1);
    setEntry(0, one);
    setEntry(1, none);
    setEntry(2, sixteen);
    setEntry(3, seventeen);
    // slot 4 is never filled
    const Bytes file = save();

    const uint32_t dataArea = le32(file, 8);
    ASSERT_EQ(dataArea, 64u);
    ASSERT_EQ(file.size(), 18 + 64 + 48 * 5u);
    const size_t table = 16 + dataArea;
    // Each offset is the previous one plus the stored size rounded up to 16. One byte moves 0 to
    // 16, the empty entry adds nothing, 16 bytes lead to 32 and 17 bytes take two blocks, ending
    // at 64.
    const uint32_t offsets[] = {0, 16, 16, 32, 64};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(le32(file, table + 48 * i + 24), offsets[i]) << i;

    Bytes expectedData(64, 0);
    expectedData[0] = 0xA1;
    std::fill_n(expectedData.begin() + 16, 16, 0xB2);
    std::fill_n(expectedData.begin() + 32, 17, 0xC3);
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 80), expectedData);

    Bytes unfilledRecord(48, 0);
    // The unfilled slot still gets the running offset, here the end of the data area. Its low
    // byte, 64, is the only one that is not zero.
    unfilledRecord[24] = 64;
    EXPECT_EQ(Bytes(file.begin() + table + 48 * 4, file.begin() + table + 48 * 5), unfilledRecord)
        << "a slot never filled is zeros but for its data offset";
    const uint16_t crc = crc16(std::as_bytes(std::span(file).first(file.size() - 2)));
    EXPECT_EQ(file[file.size() - 2] | file[file.size() - 1] << 8, crc);
}

TEST_F(PackerTest, CutsLongNamesAndKeepsLowBitsOfNarrowFields) {
    const Bytes data = bytesOf("x");
    const LB_FileTime time{0x11223344, 0x55667788};
    ASSERT_EQ(LBP_CreatePacker(3, 0, 1), 1);
    ASSERT_EQ(LBP_SetPackingInfoA(0, "abcdefghijklmnopqrstuvwxyz", "text", 7, 1, 0x103, 0x201,
                                  0x1ABCD, &time, data.data()),
              1);
    const Bytes file = save();
    // The single data byte is padded to 16, so the record starts at 16 + 16 = 32.
    const Bytes record(file.begin() + 32, file.begin() + 80);
    // The name field is 21 bytes and the extension 3. Both are filled to the end here, so no
    // terminating zero separates or follows them.
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 24), bytesOf("abcdefghijklmnopqrstutex"));
    EXPECT_EQ(le32(record, 28), 7u);
    EXPECT_EQ(le32(record, 32), 1u);
    // 0x103 and 0x201 each go into one byte, and 0x1ABCD into two. Higher bits are dropped and the
    // call still succeeds.
    EXPECT_EQ(record[36], 0x03);
    EXPECT_EQ(record[37], 0x01);
    EXPECT_EQ(record[38] | record[39] << 8, 0xABCD);
    EXPECT_EQ(le32(record, 40), 0x11223344u);
    EXPECT_EQ(le32(record, 44), 0x55667788u);
}

TEST_F(PackerTest, CreateChecksKindAndFlagAndRefillsSlots) {
    const Bytes data = bytesOf("payload");
    ASSERT_EQ(LBP_CreatePacker(3, 0, 2), 1);
    setEntry(0, data);
    // The first argument has to be 3 and the second 0. These two calls break one rule each.
    EXPECT_EQ(LBP_CreatePacker(2, 0, 1), 0);
    EXPECT_EQ(LBP_CreatePacker(3, 1, 1), 0);
    EXPECT_EQ(LBP_SetPackingInfoA(1, "b", "", 0, 0, 0, 0, 0, &kNoTime, nullptr), 1)
        << "a refused creation leaves the two slots";
    // Index 2 is the first one past the two slots.
    EXPECT_EQ(LBP_SetPackingInfoA(2, "c", "", 0, 0, 0, 0, 0, &kNoTime, nullptr), 0);

    ASSERT_EQ(LBP_CreatePacker(3, 0, 2), 1);
    EXPECT_EQ(save().size(), 18 + 48 * 2u) << "creating again with the same count clears slots";
}

TEST_F(PackerTest, FailedSaveLeavesAnEarlierArchiveUntouched) {
    const Bytes data = bytesOf("first archive");
    ASSERT_EQ(LBP_CreatePacker(3, 0, 1), 1);
    setEntry(0, data);
    const Bytes before = save();

    ASSERT_EQ(LBP_CreatePacker(3, 0, 2), 1);
    setEntry(0, data);
    // Five stored bytes with a null pointer are accepted when the slot is set. The save is what
    // refuses them.
    ASSERT_EQ(LBP_SetPackingInfoA(1, "b", "", 5, 5, 0, 0, 0, &kNoTime, nullptr), 1);
    LBP_ResolvePosition();
    EXPECT_EQ(LBP_SaveToFileA(archive.c_str()), 0) << "stored bytes without data";
    EXPECT_EQ(readFile(archive), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file is left behind";

    // The target cannot be created at all: slot 1 keeps its value.
    uint16_t crcBefore = 0;
    // Read after the failed save above, so the comparison covers only the save that follows.
    ASSERT_EQ(LBH_GetHashValue(1, &crcBefore), 1);
    ASSERT_EQ(LBP_CreatePacker(3, 0, 0), 1);
    LBP_ResolvePosition();
    const std::string unreachable = (dir / "missing" / "x.pak").string();
    EXPECT_EQ(LBP_SaveToFileA(unreachable.c_str()), 0);
    uint16_t crcAfter = 0;
    ASSERT_EQ(LBH_GetHashValue(1, &crcAfter), 1);
    EXPECT_EQ(crcAfter, crcBefore);
}

TEST_F(PackerTest, RefusesADataAreaThatWouldWrapThirtyTwoBits) {
    // The data is never read: the size alone must stop the save.
    const uint8_t byte = 0;
    ASSERT_EQ(LBP_CreatePacker(3, 0, 2), 1);
    // Both sizes are multiples of 16, so padding plays no part. 0xFFFFFFF0 + 0x20 is 0x100000010,
    // which cut to 32 bits would look like a data area of just 16 bytes.
    ASSERT_EQ(LBP_SetPackingInfoA(0, "a", "", 0, 0xFFFFFFF0, 0, 0, 0, &kNoTime, &byte), 1);
    ASSERT_EQ(LBP_SetPackingInfoA(1, "b", "", 0, 0x20, 0, 0, 0, &kNoTime, &byte), 1);
    LBP_ResolvePosition();
    EXPECT_EQ(LBP_SaveToFileA(archive.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(archive));
}

TEST_F(PackerTest, RefusesToSaveUnlessPositionsMatchTheSlotsAsTheyAreNow) {
    // Static, because the lambdas below must convert to plain function pointers and so cannot
    // capture. Static objects are usable without a capture.
    static const Bytes small = bytesOf("abc"), large(40, 0x5A);
    struct Case {
        const char* what;
        void (*afterResolve)();
    };
    const Case cases[] = {
        {"a slot grows after the resolve",
         [] {
             LBP_SetPackingInfoA(0, "a", "", 40, 40, 0, 0, 0, &kNoTime, large.data());
         }},
        {"a slot is set again with its old size",
         [] {
             // The layout would come out the same here, yet the save must still be refused:
             // setting a slot outdates the resolve whatever the sizes are.
             LBP_SetPackingInfoA(1, "c", "", 3, 3, 0, 0, 0, &kNoTime, small.data());
         }},
        {"the packer is created again",
         [] { LBP_CreatePacker(3, 0, 2); }},
        {"the packer is destroyed", [] { LBP_DestroyPacker(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(archive);
        ASSERT_EQ(LBP_CreatePacker(3, 0, 2), 1);
        // A new packer starts unresolved, even though the previous round resolved its own.
        EXPECT_EQ(LBP_SaveToFileA(archive.c_str()), 0) << "never resolved";
        setEntry(0, small, "a");
        setEntry(1, small, "b");
        LBP_ResolvePosition();
        c.afterResolve();
        EXPECT_EQ(LBP_SaveToFileA(archive.c_str()), 0);
        EXPECT_FALSE(std::filesystem::exists(archive));
    }

    // Resolving again makes the grown slot's layout right, and the save goes through.
    ASSERT_EQ(LBP_CreatePacker(3, 0, 2), 1);
    setEntry(0, small, "a");
    setEntry(1, small, "b");
    LBP_ResolvePosition();
    setEntry(0, large, "a");
    const Bytes file = save();
    // The grown slot takes 40 bytes padded to 48, and slot 1 takes 3 padded to 16. The data area
    // is therefore 64 bytes, and slot 1's record starts at 16 + 64 + 48.
    EXPECT_EQ(le32(file, 8), 48u + 16u);
    EXPECT_EQ(le32(file, 16 + 64 + 48 + 24), 48u) << "slot 1 placed after the grown slot 0";
}

TEST_F(PackerTest, DestroyedPackerHasNoSlots) {
    ASSERT_EQ(LBP_CreatePacker(3, 0, 3), 1);
    LBP_DestroyPacker();
    EXPECT_EQ(LBP_SetPackingInfoA(0, "a", "", 0, 0, 0, 0, 0, &kNoTime, nullptr), 0);
    // A null name gets the same answer when there are no slots.
    EXPECT_EQ(LBP_SetPackingInfoA(0, nullptr, "", 0, 0, 0, 0, 0, &kNoTime, nullptr), 0);
}

TEST_F(PackerTest, OverwritesAnExistingArchive) {
    writeFile(archive, Bytes(1000, 0xEE));
    ASSERT_EQ(LBP_CreatePacker(3, 0, 0), 1);
    // The old file is longer than the new one, so leftover bytes at its end would show in the
    // size.
    EXPECT_EQ(save().size(), 18u);
}

}  // namespace
}  // namespace lumbra::test
