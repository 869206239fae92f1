/*
 * Builds a small known archive and lists single changes to its bytes, each with the place and the
 * result codes expected for it. The changes use fixed file offsets, so they hold only for the
 * exact layout packed here; altering an entry's size or order means recalculating them. None of
 * the changes updates the closing CRC, so a user of the table has to reseal the bytes after
 * applying one.
 */
#include "tests/reader/sample_archive.h"

#include "lumbra/reader.h"

namespace lumbra::test {

Bytes packSampleArchive(const std::filesystem::path& path) {
    // With the flag at 0 and no explicit CRC, packArchive records a CRC of 0 for this entry.
    auto noCrc = storeEntry("nocrc", "txt", bytesOf("hello"));
    noCrc.crcFlag = 0;
    // Stored sizes 3, 16, 0, 17 and 5 take up 16, 16, 0, 32 and 16 bytes, which puts the data at
    // offsets 0, 16, 32, 32 and 64 of the data area.
    return packArchive(path, {storeEntry("a", "txt", bytesOf("abc"), 0x01D8A1B2C3D4E5F6),
                              storeEntry("sixteen", "bin", bytesOf("0123456789ABCDEF")),
                              storeEntry("empty", "", {}),
                              notEntry("inv", "dat", bytesOf("seventeen bytes!!")), noCrc});
}

const std::vector<DamageCase>& damageCases() {
    // Built once, on the first call. Rows expecting OK from open but an error from verify are
    // faults that only verify reports. A place is a file offset: for StoredByte, byte 17 is
    // changed but 16 is expected, the start of entry 0's data, since a CRC mismatch cannot tell
    // which byte is wrong. RecordedCrc likewise expects 32, where entry 1's data starts, while a
    // fill fault names its exact byte.
    static const std::vector<DamageCase> cases{
        DamageCase{"Magic", [](Bytes& b) { b[2] ^= 0x20; }, {std::nullopt, 2}, std::nullopt,
                   LUMBRA_READER_E_NOT_AN_ARCHIVE, LUMBRA_READER_E_NOT_AN_ARCHIVE},
        DamageCase{"FlagByte", [](Bytes& b) { b[6] = 1; }, {std::nullopt, 6}, std::nullopt,
                   LUMBRA_READER_OK, LUMBRA_READER_E_DAMAGED},
        DamageCase{"KindByte", [](Bytes& b) { b[7] = 2; }, {std::nullopt, 7}, std::nullopt,
                   LUMBRA_READER_OK, LUMBRA_READER_E_DAMAGED},
        DamageCase{"DataAreaSize", [](Bytes& b) { storeU32(b, 8, 96); }, {std::nullopt, 8}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"EntryCount", [](Bytes& b) { storeU32(b, 12, 4); }, {std::nullopt, 8}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"StoredByte", [](Bytes& b) { b[17] ^= 0xFF; }, {0, 16}, 0,
                   LUMBRA_READER_OK, LUMBRA_READER_E_CRC_MISMATCH},
        DamageCase{"ZeroFill", [](Bytes& b) { b[21] = 7; }, {0, 21}, std::nullopt,
                   LUMBRA_READER_OK, LUMBRA_READER_E_DAMAGED},
        DamageCase{"ZeroFillOfTheLastEntry", [](Bytes& b) { b[16 + 79] = 1; }, {4, 95}, std::nullopt,
                   LUMBRA_READER_OK, LUMBRA_READER_E_DAMAGED},
        DamageCase{"NameZeroFill", [](Bytes& b) { b[kRecord0 + 5] = 'x'; }, {0, kRecord0 + 5}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"ExtensionZeroFill", [](Bytes& b) { b[kRecord2 + 22] = 'y'; },
                   {2, kRecord2 + 22}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"MisalignedDataOffset", [](Bytes& b) { storeU32(b, kRecord1 + 24, 17); },
                   {1, kRecord1 + 24}, 1,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"DataOffsetPastTheDataArea",
                   [](Bytes& b) { storeU32(b, kRecord3 + 24, 0x10000); },
                   {3, kRecord3 + 24}, 3,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"StoredSizePastTheDataArea",
                   [](Bytes& b) { storeU32(b, kRecord4 + 32, 1000); },
                   {4, kRecord4 + 24}, 4,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"DataOverlapsAnotherEntry",
                   [](Bytes& b) { storeU32(b, kRecord3 + 24, 16); },
                   {3, kRecord3 + 24}, 3,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"DataOutOfSequence",
                   [](Bytes& b) { storeU32(b, kRecord4 + 24, 48); },  // inside entry 3's fill
                   {4, kRecord4 + 24}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"CrcFlag", [](Bytes& b) { b[kRecord0 + 37] = 2; }, {0, kRecord0 + 37}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"CrcWithoutFlag", [](Bytes& b) { b[kRecord4 + 38] = 0x34; },
                   {4, kRecord4 + 38}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"RecordedCrc", [](Bytes& b) { b[kRecord1 + 38] ^= 1; }, {1, 32}, 1,
                   LUMBRA_READER_OK, LUMBRA_READER_E_CRC_MISMATCH},
        DamageCase{"GapBeforeTheFirstEntry",
                   [](Bytes& b) {
                       // Shifts everything from the first entry's data onwards by 16 bytes, so the
                       // table now starts at 112 and the kRecord constants no longer apply.
                       b.insert(b.begin() + 16, 16, 0);
                       // Keeps the header in step with the longer file: 16 + 96 + 5 * 48 + 2 = 354
                       // bytes. Otherwise the length would be at fault instead of the gap.
                       storeU32(b, 8, 96);
                       for (size_t r = 112; r < 112 + 5 * 48; r += 48) {
                           // Reading one byte of the offset is enough, as the largest is 64. The
                           // offsets become 16, 32, 48, 48 and 80, still in sequence but no longer
                           // starting at 0.
                           storeU32(b, r + 24, b[r + 24] + 16u);
                       }
                   },
                   {0, 112 + 24}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED},
        DamageCase{"UnusedDataArea",
                   [](Bytes& b) {
                       // Goes in between the last entry's fill and the table. The entries keep
                       // their offsets and end at 80, so the last 16 bytes of the enlarged area
                       // belong to none of them.
                       b.insert(b.begin() + 96, 16, 0);
                       storeU32(b, 8, 96);
                   },
                   {std::nullopt, 8}, std::nullopt,
                   LUMBRA_READER_E_DAMAGED, LUMBRA_READER_E_DAMAGED}};
    // The table is static, so the reference stays valid after the call.
    return cases;
}

}  // namespace lumbra::test
