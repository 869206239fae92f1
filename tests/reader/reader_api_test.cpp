// The public C interface of the reader library, on archives written through the manager.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "lumbra/reader.h"
#include "tests/reader/sample_archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/reader_handle.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

// The two ways in, which must give the same answers.
struct Opener {
    const char* what;
    std::function<int(const std::filesystem::path&, const Bytes&, LumbraReader**)> open;
};

// Both functions take the path and the bytes, and each ignores the one it does not need, so the
// tests can run unchanged on either.
const Opener kOpeners[] = {
    {"File", [](const std::filesystem::path& path, const Bytes&, LumbraReader** reader) {
         // u8string() gives UTF-8 whatever the platform's own path encoding is. In C++20 its
         // characters are char8_t, hence the cast; the temporary string lives until the call
         // returns.
         return lumbra_reader_open(reinterpret_cast<const char*>(path.u8string().c_str()), reader);
     }},
    {"Memory", [](const std::filesystem::path&, const Bytes& bytes, LumbraReader** reader) {
         // The bytes belong to the fixture and outlive the readers a test opens on them.
         return lumbra_reader_open_memory(bytes.data(), bytes.size(), reader);
     }},
};

Bytes hexBytes(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

// The decoded size is recorded as given and never checked against the data, so a test can also
// build an entry whose recorded size is wrong.
PackedEntry quenzaEntry(std::string name, Bytes encoded, uint32_t decodedSize) {
    PackedEntry entry;
    entry.name = std::move(name);
    entry.extension = "qz";
    entry.stored = std::move(encoded);
    entry.decodedSize = decodedSize;
    entry.encodeType = LUMBRA_READER_QUENZA;
    return entry;
}

// What each entry of the mixed archive holds once decoded; nullopt where it cannot be decoded
// by the library alone.
struct Expected {
    std::string name;
    std::string extension;
    // nullopt differs from an empty Bytes: the first expects E_NO_DECODER, the second a successful
    // read of no bytes.
    std::optional<Bytes> decoded;
};

class ReaderApiTest : public ::testing::TestWithParam<Opener> {
protected:
    TempDir dir;
    // The initializer uses dir, so dir has to stay declared before path.
    std::filesystem::path path = dir / "mixed.pak";
    Bytes bytes;
    std::vector<Expected> expected;

    void SetUp() override {
        // CP932: Ａ (82 60) and ａ (82 81) are one letter in two cases, あ (82 A0) has none.
        const std::string fullWidthUpper = "\x82\x60", fullWidthLower = "\x82\x81", hiragana = "\x82\xA0";
        // Quenza written by hand, as no level writes it: "abc" then a match of period 3, and a
        // run of 70000 zeros from one literal.
        const Bytes periodThree = hexBytes({0x00, 0x00, 0x00, 0x10, 0x61, 0x62, 0x63, 0x82});
        // The flag word 0x60000000 stands for one literal and two matches. Their lengths are
        // 0xFFFF = 65535 and 0x1170 = 4464, so 1 + 65535 + 4464 = 70000.
        const Bytes zeroRun = hexBytes({0x00, 0x00, 0x00, 0x60, 0x00, 0xF0, 0xFF, 0xFF, 0xF0, 0x70, 0x11});
        PackedEntry foreign = storeEntry("rotated", "bin", bytesOf("\x01\x02"));
        // No built-in decoder handles type 7. Opening, verifying and reading the stored bytes
        // still have to work for it; only a decoded read fails until a test sets a decoder.
        foreign.encodeType = 7;
        // Other tests refer to these entries by position, such as 0 for Readme, 4 for empty, 5 for
        // the first full-width name and 8 for rotated. Add new entries at the end, or update those
        // numbers.
        std::vector<PackedEntry> entries{
            storeEntry("Readme", "txt", bytesOf("plain text")),
            notEntry("inverted", "dat", bytesOf("inverted bytes")),
            quenzaEntry("period", periodThree, 12),
            quenzaEntry("zeros", zeroRun, 70000),
            storeEntry("empty", "", {}),
            storeEntry(fullWidthUpper + hiragana, "txt", bytesOf("first")),
            storeEntry(fullWidthLower + hiragana, "TXT", bytesOf("second, same name")),
            storeEntry("README", "TXT", bytesOf("a later Readme.txt")),
            foreign,
            // Empty data is the Quenza form of no bytes: the packing tool writes it for an
            // empty file.
            quenzaEntry("nothing", {}, 0),
        };
        bytes = packArchive(path, entries);
        // Compared with the archive index by index, so the order has to match that of the entries
        // above.
        expected = {
            {"Readme", "txt", bytesOf("plain text")},
            {"inverted", "dat", bytesOf("inverted bytes")},
            {"period", "qz", bytesOf("abcabcabcabc")},
            {"zeros", "qz", Bytes(70000, 0)},
            {"empty", "", Bytes{}},
            {fullWidthUpper + hiragana, "txt", bytesOf("first")},
            {fullWidthLower + hiragana, "TXT", bytesOf("second, same name")},
            {"README", "TXT", bytesOf("a later Readme.txt")},
            {"rotated", "bin", std::nullopt},
            {"nothing", "qz", Bytes{}},
        };
    }

    // Returns an owning handle. ASSERT macros cannot be used in a function that returns a value,
    // so a failed open gives an empty Reader and each test asserts on it before going on.
    Reader open() {
        LumbraReader* reader = nullptr;
        EXPECT_EQ(GetParam().open(path, bytes, &reader), LUMBRA_READER_OK);
        return Reader(reader);
    }
};

TEST_P(ReaderApiTest, EveryEntryIsListedReadAndVerified) {
    const Reader reader = open();
    ASSERT_TRUE(reader);
    ASSERT_EQ(lumbra_reader_entry_count(reader.get()), expected.size());
    // Verifying succeeds although entry 8 has no decoder: what cannot be decoded is checked only
    // as far as its stored bytes go.
    EXPECT_EQ(lumbra_reader_verify(reader.get()), LUMBRA_READER_OK);
    for (uint32_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        LumbraEntryInfo info{};
        ASSERT_EQ(lumbra_reader_entry_info(reader.get(), i, &info), LUMBRA_READER_OK);
        EXPECT_EQ(info.index, i);
        EXPECT_EQ(std::string(info.name), expected[i].name);
        EXPECT_EQ(std::string(info.extension), expected[i].extension);
        EXPECT_EQ(info.has_crc, 1);

        // The extra byte shows whether the library writes past the entry's size when the buffer is
        // larger. It also gives empty entries a buffer that is not null.
        Bytes stored(info.stored_size + 1, 0xEE);
        ASSERT_EQ(lumbra_reader_read_stored(reader.get(), i, stored.data(), stored.size()), LUMBRA_READER_OK);
        EXPECT_EQ(stored.back(), 0xEE) << "one byte past the stored bytes";

        Bytes decoded(info.decoded_size + 1, 0xEE);
        const int read = lumbra_reader_read(reader.get(), i, decoded.data(), decoded.size());
        // Only the decoded read fails here; the stored bytes of the same entry were read just
        // before.
        if (!expected[i].decoded) {
            EXPECT_EQ(read, LUMBRA_READER_E_NO_DECODER);
            continue;
        }
        ASSERT_EQ(read, LUMBRA_READER_OK);
        EXPECT_EQ(decoded.back(), 0xEE) << "one byte past the decoded bytes";
        // The guard byte has to go before the comparison, since the buffer is one longer than the
        // expected data.
        decoded.pop_back();
        EXPECT_EQ(decoded, *expected[i].decoded);
    }
}

TEST_P(ReaderApiTest, FindIgnoresCaseAsThePackingToolDoesAndTheFirstEntryWins) {
    const Reader reader = open();
    ASSERT_TRUE(reader);
    struct Lookup {
        std::string name, extension;
        std::optional<uint32_t> index;
    };
    // "readme" has to give 0 and not 7, the later README.TXT. An extension left out matches only
    // an entry without one, and "rotate" shows that a prefix is not enough. The full-width pair
    // differs by 0x21 in its second byte, 0x60 against 0x81, so folding ASCII letters alone would
    // not match them.
    const Lookup lookups[] = {
        {"readme", "TXT", 0},
        {"README", "txt", 0},
        {"Readme", "", std::nullopt},
        {"empty", "", 4},
        {"empty", "x", std::nullopt},
        {"\x82\x81\x82\xA0", "txt", 5},   // ａあ finds Ａあ, the first of the two
        {"\x82\x60\x82\xA0", "Txt", 5},
        {"\x82\xA0\x82\xA0", "txt", std::nullopt},
        {"ROTATED", "BIN", 8},
        {"rotate", "bin", std::nullopt},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name + "." + lookup.extension);
        // 99 is no valid index in this archive, so a value written on failure would show.
        uint32_t index = 99;
        const int found = lumbra_reader_find(reader.get(), lookup.name.c_str(), lookup.extension.c_str(), &index);
        if (lookup.index) {
            EXPECT_EQ(found, LUMBRA_READER_OK);
            EXPECT_EQ(index, *lookup.index);
        } else {
            EXPECT_EQ(found, LUMBRA_READER_E_NO_SUCH_ENTRY);
            EXPECT_EQ(index, 99u) << "the out cell is untouched";
        }
        uint32_t byPath = 99;
        // An entry without an extension is looked up without a dot: "empty", not "empty.".
        const std::string nameExt = lookup.extension.empty() ? lookup.name : lookup.name + "." + lookup.extension;
        // The path lookup has to return the same code as the lookup by parts, and for a failed one
        // leave its out cell alone as well.
        EXPECT_EQ(lumbra_reader_find_path(reader.get(), nameExt.c_str(), &byPath), found);
        EXPECT_EQ(byPath, lookup.index.value_or(99));
    }
}

TEST_P(ReaderApiTest, DecodersCanBeReplacedAndRemoved) {
    Reader reader = open();
    ASSERT_TRUE(reader);
    // 20 bytes are enough for the entries read here, the longest being the 14 bytes of entry 1, so
    // no read fails for lack of room.
    std::vector<uint8_t> out(20);
    // Type 7 turns each byte three bits left; the function counts its calls in its context.
    int calls = 0;
    // A lambda without captures converts to the plain function pointer that the C interface takes;
    // its state has to come through the context pointer instead.
    const LumbraReaderDecodeFunction rotate = [](void* context, int32_t type, const void* stored, size_t storedSize,
                                                 void* decoded, size_t decodedSize) -> int {
        ++*static_cast<int*>(context);
        // A nonzero return reports failure to the library. The sizes have to agree because the
        // transformation maps one byte to one byte.
        if (type != 7 || storedSize != decodedSize) return 1;
        for (size_t i = 0; i < storedSize; ++i) {
            const auto byte = static_cast<const uint8_t*>(stored)[i];
            // The shift works on int, and the cast drops the bits that leave the byte, while byte
            // >> 5 brings them back at the bottom. 0xE1 gives 0x708 | 0x07, cut to 0x0F.
            static_cast<uint8_t*>(decoded)[i] = static_cast<uint8_t>(byte << 3 | byte >> 5);
        }
        return 0;
    };
    // The library hands &calls back at each decoding, so calls has to stay alive while this
    // decoder may still run, during verify too.
    ASSERT_EQ(lumbra_reader_set_decoder(reader.get(), 7, rotate, &calls), LUMBRA_READER_OK);
    ASSERT_EQ(lumbra_reader_read(reader.get(), 8, out.data(), out.size()), LUMBRA_READER_OK);
    EXPECT_EQ(calls, 1);
    // The stored bytes 01 and 02 come out as 01 << 3 = 08 and 02 << 3 = 10.
    EXPECT_EQ(out[0], 0x08);
    EXPECT_EQ(out[1], 0x10);

    // A decoder that refuses: the data does not decode.
    const LumbraReaderDecodeFunction refuse = [](void*, int32_t, const void*, size_t, void*, size_t) { return 1; };
    // Setting a decoder for a type that has one replaces it; removing the old one first is not
    // needed.
    ASSERT_EQ(lumbra_reader_set_decoder(reader.get(), LUMBRA_READER_STORE, refuse, nullptr), LUMBRA_READER_OK);
    EXPECT_EQ(lumbra_reader_read(reader.get(), 0, out.data(), out.size()), LUMBRA_READER_E_BAD_DATA);
    // The stored bytes are intact, so this code shows that verify decodes the entries as well as
    // checking their CRCs.
    EXPECT_EQ(lumbra_reader_verify(reader.get()), LUMBRA_READER_E_BAD_DATA);

    // Built-in ones go too; the stored bytes stay readable.
    ASSERT_EQ(lumbra_reader_remove_decoder(reader.get(), LUMBRA_READER_STORE), LUMBRA_READER_OK);
    ASSERT_EQ(lumbra_reader_remove_decoder(reader.get(), LUMBRA_READER_QUENZA), LUMBRA_READER_OK);
    EXPECT_EQ(lumbra_reader_read(reader.get(), 0, out.data(), out.size()), LUMBRA_READER_E_NO_DECODER);
    EXPECT_EQ(lumbra_reader_read(reader.get(), 2, out.data(), out.size()), LUMBRA_READER_E_NO_DECODER);
    EXPECT_EQ(lumbra_reader_read(reader.get(), 1, out.data(), out.size()), LUMBRA_READER_OK) << "Not stays";
    EXPECT_EQ(lumbra_reader_read_stored(reader.get(), 0, out.data(), out.size()), LUMBRA_READER_OK);
    EXPECT_EQ(lumbra_reader_verify(reader.get()), LUMBRA_READER_OK) << "what has no decoder is not decoded";

    // These are the values just outside the accepted range of 0 to 255. Setting and removing have
    // to apply the same limits.
    for (const int32_t type : {-1, 256}) {
        EXPECT_EQ(lumbra_reader_set_decoder(reader.get(), type, rotate, &calls), LUMBRA_READER_E_BAD_ARGUMENT);
        EXPECT_EQ(lumbra_reader_remove_decoder(reader.get(), type), LUMBRA_READER_E_BAD_ARGUMENT);
    }
    // A null function is an error, not another way to remove a decoder.
    EXPECT_EQ(lumbra_reader_set_decoder(reader.get(), 7, nullptr, nullptr), LUMBRA_READER_E_BAD_ARGUMENT);
}

// Entry 0 has 10 bytes and the piece holds 3, so the calls return 3, 3, 3 and 1 bytes, and then 0,
// which ends the loop.
TEST_P(ReaderApiTest, ReadsInPieces) {
    const Reader reader = open();
    ASSERT_TRUE(reader);
    const uint32_t readme = 0;
    Bytes whole;
    std::array<uint8_t, 3> piece{};
    for (uint64_t offset = 0;;) {
        // Reset on each round, so that a call which leaves the length unset is not mistaken for
        // the end.
        size_t length = 99;
        ASSERT_EQ(lumbra_reader_read_stored_part(reader.get(), readme, offset, piece.data(), piece.size(), &length),
                  LUMBRA_READER_OK);
        if (length == 0) break;
        // Only the first length bytes belong to this call: after the last one, the piece still
        // holds two bytes of the call before.
        whole.insert(whole.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(length));
        offset += length;
    }
    EXPECT_EQ(whole, bytesOf("plain text"));
    size_t length = 99;
    // An offset past the end is no error and gives 0 bytes. Offset + 3 would wrap around to 2
    // here, so a bounds check that adds the two would take the position for a valid one.
    EXPECT_EQ(lumbra_reader_read_stored_part(reader.get(), readme, UINT64_MAX, piece.data(), piece.size(), &length),
              LUMBRA_READER_OK);
    EXPECT_EQ(length, 0u);
}

INSTANTIATE_TEST_SUITE_P(Openers, ReaderApiTest, ::testing::ValuesIn(kOpeners),
                         [](const auto& testCase) { return std::string(testCase.param.what); });

TEST(ReaderApiArgumentsTest, EveryBadArgumentGivesACodeAndTouchesNoOutCell) {
    TempDir dir;
    const Bytes bytes = packSampleArchive(dir / "sample.pak");
    LumbraReader* opened = nullptr;
    ASSERT_EQ(lumbra_reader_open_memory(bytes.data(), bytes.size(), &opened), LUMBRA_READER_OK);
    const Reader reader(opened);
    // A recognizable address that is not null, used only for comparison: it points to no reader
    // and must not be closed or passed on as one. A failed call that wrote null or anything else
    // to the cell would show at the end of this group.
    LumbraReader* untouched = reinterpret_cast<LumbraReader*>(&opened);

    EXPECT_EQ(lumbra_reader_open(nullptr, &untouched), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_open("x", nullptr), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_open((dir / "missing.pak").string().c_str(), &untouched), LUMBRA_READER_E_CANNOT_OPEN);
    EXPECT_EQ(lumbra_reader_open(dir.path().string().c_str(), &untouched), LUMBRA_READER_E_CANNOT_OPEN);
    EXPECT_EQ(lumbra_reader_open("\xFF\xFE", &untouched), LUMBRA_READER_E_CANNOT_OPEN) << "not UTF-8";
    // A null pointer with a length is a bad argument, but with length 0 it counts as an empty
    // file, which is then refused for not being an archive.
    EXPECT_EQ(lumbra_reader_open_memory(nullptr, 1, &untouched), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_open_memory(nullptr, 0, &untouched), LUMBRA_READER_E_NOT_AN_ARCHIVE);
    EXPECT_EQ(untouched, reinterpret_cast<LumbraReader*>(&opened));

    // Closing null does nothing, so cleanup code needs no check of its own.
    lumbra_reader_close(nullptr);
    EXPECT_EQ(lumbra_reader_entry_count(nullptr), 0u);

    LumbraEntryInfo info{};
    info.index = 77;
    EXPECT_EQ(lumbra_reader_entry_info(nullptr, 0, &info), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_entry_info(reader.get(), 0, nullptr), LUMBRA_READER_E_BAD_ARGUMENT);
    // The sample has 5 entries, so 5 is the first index out of range.
    EXPECT_EQ(lumbra_reader_entry_info(reader.get(), 5, &info), LUMBRA_READER_E_NO_SUCH_ENTRY);
    EXPECT_EQ(info.index, 77u);

    uint32_t index = 77;
    EXPECT_EQ(lumbra_reader_find(nullptr, "a", "txt", &index), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_find(reader.get(), nullptr, "txt", &index), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_find(reader.get(), "a", nullptr, &index), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_find(reader.get(), "a", "txt", nullptr), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_find_path(reader.get(), nullptr, &index), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(index, 77u);

    // Entry 1 holds 16 bytes: a buffer one byte short is refused before a byte is written.
    std::array<uint8_t, 16> buffer{};
    buffer.fill(0xEE);
    EXPECT_EQ(lumbra_reader_read(reader.get(), 1, buffer.data(), 15), LUMBRA_READER_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(lumbra_reader_read_stored(reader.get(), 1, buffer.data(), 15), LUMBRA_READER_E_BUFFER_TOO_SMALL);
    // Had the library filled the buffer as far as it goes, the first byte would no longer be 0xEE.
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(lumbra_reader_read(reader.get(), 5, buffer.data(), buffer.size()), LUMBRA_READER_E_NO_SUCH_ENTRY);
    EXPECT_EQ(lumbra_reader_read(reader.get(), 1, nullptr, 16), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_read(nullptr, 1, buffer.data(), 16), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_read_stored(reader.get(), 1, nullptr, 16), LUMBRA_READER_E_BAD_ARGUMENT);
    // A null buffer is accepted when both its size and the entry's are 0; with a size of 16 above,
    // it is refused.
    EXPECT_EQ(lumbra_reader_read(reader.get(), 2, nullptr, 0), LUMBRA_READER_OK) << "an empty entry needs no buffer";
    size_t length = 77;
    EXPECT_EQ(lumbra_reader_read_stored_part(reader.get(), 1, 0, nullptr, 4, &length), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_read_stored_part(reader.get(), 1, 0, buffer.data(), 4, nullptr), LUMBRA_READER_E_BAD_ARGUMENT);
    EXPECT_EQ(lumbra_reader_read_stored_part(reader.get(), 9, 0, buffer.data(), 4, &length), LUMBRA_READER_E_NO_SUCH_ENTRY);
    // One check covers the three calls above; the call without a length cell has nothing to leave
    // untouched.
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(lumbra_reader_verify(nullptr), LUMBRA_READER_E_BAD_ARGUMENT);
}

#ifndef _WIN32
// A named pipe without a writer would hold an open that waits for one.
TEST(ReaderApiArgumentsTest, ANamedPipeIsRefusedWithoutWaiting) {
    TempDir dir;
    const auto pipe = dir / "archive.fifo";
    // Mode 0600 lets the owner read the pipe, so the refusal comes from what kind of file it is
    // and not from its permissions.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    LumbraReader* reader = nullptr;
    EXPECT_EQ(lumbra_reader_open(pipe.c_str(), &reader), LUMBRA_READER_E_CANNOT_OPEN);
    EXPECT_EQ(reader, nullptr);
}
#endif

TEST(ReaderApiArgumentsTest, EveryCodeHasItsOwnSentence) {
    std::set<std::string> texts;
    // The loop relies on the codes being consecutive, with E_READ_FAILED as the last. A code added
    // after it needs a new upper bound here and in the check for the first unknown code.
    for (int code = LUMBRA_READER_OK; code <= LUMBRA_READER_E_READ_FAILED; ++code) {
        const std::string text = lumbra_reader_error_text(code);
        EXPECT_TRUE(texts.insert(text).second) << code << ": " << text;
    }
    EXPECT_STREQ(lumbra_reader_error_text(-1), "Unknown error code.");
    EXPECT_STREQ(lumbra_reader_error_text(LUMBRA_READER_E_READ_FAILED + 1), "Unknown error code.");
    // Compares the version built into the library with the one in the header this test was
    // compiled with.
    EXPECT_EQ(lumbra_reader_version(), LUMBRA_READER_VERSION_NUMBER);
}

// The damages of the core reader's table, as codes: open refuses what breaks the layout;
// verify finds the rest, and the damaged entry's bytes are never handed out.
class ReaderDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ReaderDamageTest, GivesTheExpectedCodes) {
    TempDir dir;
    Bytes bytes = packSampleArchive(dir / "sample.pak");
    GetParam().damage(bytes);
    // With the closing CRC made to match again, the expected codes have to come from the check for
    // the damaged part itself.
    reseal(bytes);
    LumbraReader* opened = nullptr;
    ASSERT_EQ(lumbra_reader_open_memory(bytes.data(), bytes.size(), &opened), GetParam().openCode);
    // Takes ownership before the early return; after a refused open it simply holds null.
    const Reader reader(opened);
    if (GetParam().openCode != LUMBRA_READER_OK) {
        EXPECT_EQ(opened, nullptr);
        return;
    }
    EXPECT_EQ(lumbra_reader_verify(reader.get()), GetParam().verifyCode);
    if (const auto entry = GetParam().unsoundEntry) {
        // No sample entry stores more than 32 bytes, so 64 leave room to spare and the refusal is
        // not about the buffer's size.
        std::array<uint8_t, 64> buffer{};
        EXPECT_EQ(lumbra_reader_read(reader.get(), *entry, buffer.data(), buffer.size()), LUMBRA_READER_E_CRC_MISMATCH);
        EXPECT_EQ(lumbra_reader_read_stored(reader.get(), *entry, buffer.data(), buffer.size()),
                  LUMBRA_READER_E_CRC_MISMATCH);
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, ReaderDamageTest, ::testing::ValuesIn(damageCases()),
                         [](const auto& testCase) { return std::string(testCase.param.what); });

TEST(ReaderBoundsTest, TruncatedFilesAndImpossibleCountsGiveCodes) {
    TempDir dir;
    const Bytes bytes = packSampleArchive(dir / "sample.pak");
    for (size_t length = 0; length < bytes.size(); ++length) {
        LumbraReader* opened = nullptr;
        const int code = lumbra_reader_open_memory(bytes.data(), length, &opened);
        // 18 is the 16-byte header plus the 2-byte CRC. Anything shorter is not taken for an
        // archive at all, while a longer cut has a readable header whose sizes do not match the
        // length.
        EXPECT_EQ(code, length < 18 ? LUMBRA_READER_E_NOT_AN_ARCHIVE : LUMBRA_READER_E_DAMAGED) << length;
        EXPECT_EQ(opened, nullptr);
    }
    // An entry count the file's length cannot hold is refused before any table is allocated.
    Bytes claimed = bytes;
    // Offset 12 holds the entry count. The claimed table would take 48 x 0xFFFFFFFF bytes, about
    // 206 GB, against the 338 bytes that are there.
    storeU32(claimed, 12, 0xFFFFFFFF);
    LumbraReader* opened = nullptr;
    EXPECT_EQ(lumbra_reader_open_memory(claimed.data(), claimed.size(), &opened), LUMBRA_READER_E_DAMAGED);
}

TEST(ReaderBoundsTest, QuenzaDataThatDoesNotDecodeToItsRecordedSize) {
    TempDir dir;
    const Bytes periodThree{0x00, 0x00, 0x00, 0x10, 0x61, 0x62, 0x63, 0x82};
    // The first entry's data gives 3 + 9 = 12 bytes but 13 are recorded. The second has 3 bytes,
    // too few even for the 4-byte flag word at the start.
    const Bytes bytes = packArchive(dir / "q.pak", {quenzaEntry("long", periodThree, 13),
                                                     quenzaEntry("junk", {0xFF, 0xFF, 0xFF}, 4)});
    LumbraReader* opened = nullptr;
    // Opening does not decode, so both entries get through here and fail only when they are read
    // or verified.
    ASSERT_EQ(lumbra_reader_open_memory(bytes.data(), bytes.size(), &opened), LUMBRA_READER_OK);
    const Reader reader(opened);
    for (uint32_t i = 0; i < 2; ++i) {
        // 32 bytes exceed both recorded sizes, 13 and 4, so a buffer that is too small cannot be
        // the cause of the failure.
        std::array<uint8_t, 32> buffer{};
        EXPECT_EQ(lumbra_reader_read(reader.get(), i, buffer.data(), buffer.size()), LUMBRA_READER_E_BAD_DATA) << i;
    }
    EXPECT_EQ(lumbra_reader_verify(reader.get()), LUMBRA_READER_E_BAD_DATA);
}

// What brimforge stores for an empty file of type Quenza: no bytes, which decode to none.
TEST(ReaderBoundsTest, AnEmptyQuenzaEntryReadsAsNoBytes) {
    TempDir dir;
    const Bytes bytes = packArchive(dir / "q.pak", {quenzaEntry("empty", {}, 0)});
    LumbraReader* opened = nullptr;
    ASSERT_EQ(lumbra_reader_open_memory(bytes.data(), bytes.size(), &opened), LUMBRA_READER_OK);
    const Reader reader(opened);
    // One byte, though none is needed, makes sure that data() is a real address; a null buffer is
    // tested elsewhere.
    std::array<uint8_t, 1> buffer{};
    EXPECT_EQ(lumbra_reader_read(reader.get(), 0, buffer.data(), buffer.size()), LUMBRA_READER_OK);
    EXPECT_EQ(lumbra_reader_verify(reader.get()), LUMBRA_READER_OK);
}

}  // namespace
}  // namespace lumbra::test
