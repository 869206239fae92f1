// QuenzaEncode as a loaded library: its tables and version word, the shared argument rules,
// the choice of mode, the length cell and the final progress report.
#include <gtest/gtest.h>

#include "tests/quenza/quenza_test_support.h"
#include "tests/support/plugin_library.h"
#include "tests/support/progress_recorder.h"

namespace lumbra::test {
namespace {

using Reports = std::vector<std::pair<uint32_t, uint32_t>>;

// Each test gets its own fixture object, so the library is opened anew per test and reached only
// through its entry points.
class QuenzaPlugin : public ::testing::Test {
protected:
    PluginLibrary plugin = PluginLibrary::open(builtPlugin("QuenzaEncode"));
    // Refers into plugin, so it must stay declared after it: members are initialised in
    // declaration order.
    const manager::PluginEntryPoints& call = plugin.call;

    // Encodes with a destination of the plug-in's own bound; nullopt when the call fails.
    std::optional<Bytes> encode(int32_t level, const Bytes& source,
                                ProgressRecorder* progress = nullptr) {
        uint32_t maximum = 0;
        // A level the plug-in refuses, or a source too long for a 32-bit bound, already fails
        // here, before any buffer is allocated.
        if (call.getMaximumEncodedLength(1, level, static_cast<uint32_t>(source.size()),
                                         &maximum) != 1) {
            return std::nullopt;
        }
        Bytes out(maximum);
        // The cell works both ways: it goes in as the destination's capacity and comes back as the
        // encoded length, to which out is then cut.
        uint32_t length = maximum;
        const int32_t ok = call.encode(
            1, level, source.data(), static_cast<uint32_t>(source.size()), out.data(), &length,
            progress ? &ProgressRecorder::callback : nullptr, progress ? progress->data() : 0);
        if (ok != 1) return std::nullopt;
        out.resize(length);
        return out;
    }
};

TEST_F(QuenzaPlugin, DeclaresItsTablesAndVersion) {
    uint32_t word = 0;
    ASSERT_EQ(call.getInterfaceVersion(&word, 0), 1);
    EXPECT_EQ(word, 0x007D83D8u) << "interface 0, test build, 2008-03-27, revision 0";

    const LBMP_EncodePair* pairs = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(call.getSupportedEncodeType(&pairs, &count), 1);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(pairs[0].encodeType, 1);
    EXPECT_EQ(pairs[0].level, 0);
    EXPECT_EQ(pairs[1].encodeType, 1);
    EXPECT_EQ(pairs[1].level, 5);
    // Both output pointers may be null; the call still succeeds.
    EXPECT_EQ(call.getSupportedEncodeType(nullptr, nullptr), 1);

    const int32_t* types = nullptr;
    ASSERT_EQ(call.getSupportedDecodeType(&types, &count), 1);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(types[0], 1);

    EXPECT_EQ(call.isSupportedEncodeType(1, 0), 1);
    EXPECT_EQ(call.isSupportedEncodeType(1, 5), 1);
    // The supported levels are a set, not a range: 1 to 4 lie between 0 and 5 and are refused all
    // the same.
    for (int32_t level : {1, 2, 3, 4, 6, -1}) EXPECT_EQ(call.isSupportedEncodeType(1, level), 0);
    for (int32_t type : {0, 2, 3}) EXPECT_EQ(call.isSupportedEncodeType(type, 0), 0);
    EXPECT_EQ(call.isSupportedDecodeType(1), 1);
    for (int32_t type : {0, 2, 3, -1}) EXPECT_EQ(call.isSupportedDecodeType(type), 0);
}

TEST_F(QuenzaPlugin, BoundIs36BytesPer32StartedAndRefusesToWrap) {
    struct Case {
        uint32_t sourceLength, maximum;
    };
    // 36 is one 4-byte flag word plus 32 literals of a byte each, and a started group counts in
    // full, so 33 bytes need 72. The last case is the largest that fits: 3817748704 / 32 =
    // 119304647 groups, times 36 = 4294967292. One more source byte starts another group and would
    // need 4294967328, past 32 bits.
    for (auto [sourceLength, maximum] : {Case{0, 0}, Case{1, 36}, Case{32, 36}, Case{33, 72},
                                         Case{64, 72}, Case{3817748704u, 4294967292u}}) {
        for (int32_t level : {0, 5}) {
            uint32_t cell = 1;
            EXPECT_EQ(call.getMaximumEncodedLength(1, level, sourceLength, &cell), 1);
            EXPECT_EQ(cell, maximum) << sourceLength;
        }
    }
    // One cell serves all the refused calls, so the final check shows that none of them wrote to
    // it.
    uint32_t cell = 77;
    EXPECT_EQ(call.getMaximumEncodedLength(1, 5, 3817748705u, &cell), 0) << "beyond 32 bits";
    EXPECT_EQ(call.getMaximumEncodedLength(1, 3, 10, &cell), 0);
    EXPECT_EQ(call.getMaximumEncodedLength(1, 5, 10, nullptr), 0);
    EXPECT_EQ(cell, 77u);
}

TEST_F(QuenzaPlugin, RefusesOtherPairsWithoutSideEffects) {
    const Bytes source = bytesOf("abcabc");
    Bytes destination(64, 0x55);
    uint32_t cell = 64;
    for (auto [type, level] : {std::pair{1, 3}, {1, 1}, {0, 0}, {3, 0}, {2, 5}}) {
        EXPECT_EQ(call.encode(type, level, source.data(), 6, destination.data(), &cell, nullptr, 0),
                  0);
    }
    // Well-formed data, a zero flag word and one literal, so that only the type can be the reason
    // for the refusal.
    const Bytes data = hex("00 00 00 00 41");
    EXPECT_EQ(call.getDecodedLength(0, data.data(), 5, &cell), 0);
    EXPECT_EQ(call.decode(3, data.data(), 5, destination.data(), &cell, nullptr, 0), 0);
    EXPECT_EQ(cell, 64u);
    EXPECT_EQ(destination, Bytes(64, 0x55));
}

TEST_F(QuenzaPlugin, EmptySourceAndNullArguments) {
    // With a length of 0 the source and destination may be null, and success sets the cell to 0.
    // It is reset to 9 before each call so that a 0 left by the previous one cannot pass for a
    // result.
    uint32_t cell = 9;
    EXPECT_EQ(call.encode(1, 5, nullptr, 0, nullptr, &cell, nullptr, 0), 1);
    EXPECT_EQ(cell, 0u);
    cell = 9;
    EXPECT_EQ(call.decode(1, nullptr, 0, nullptr, &cell, nullptr, 0), 1);
    EXPECT_EQ(cell, 0u);
    cell = 9;
    EXPECT_EQ(call.getDecodedLength(1, nullptr, 0, &cell), 1);
    EXPECT_EQ(cell, 0u);

    // From here a length above 0 comes with a null pointer, or the cell itself is null. Each call
    // must fail and leave the 9 in place.
    cell = 9;
    Bytes buffer(64);
    EXPECT_EQ(call.getDecodedLength(1, nullptr, 5, &cell), 0) << "Quenza reads its source";
    EXPECT_EQ(call.encode(1, 5, nullptr, 3, buffer.data(), &cell, nullptr, 0), 0);
    EXPECT_EQ(call.encode(1, 5, buffer.data(), 3, nullptr, &cell, nullptr, 0), 0);
    EXPECT_EQ(call.decode(1, buffer.data(), 5, nullptr, &cell, nullptr, 0), 0);
    EXPECT_EQ(call.encode(1, 5, buffer.data(), 3, buffer.data(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(cell, 9u);
}

TEST_F(QuenzaPlugin, ChoosesTheModeByLevelAndLength) {
    // Three literals, then a match as item 3. Its flag is bit 31 - 3 = 28, which is 0x10 in the
    // fourth byte. Token 0x82 holds length - 1 = 8 and offset - 1 = 2: copy 9 bytes from 3 back,
    // overlapping its own output.
    EXPECT_EQ(encode(5, bytesOf("abcabcabcabc")), hex("00 00 00 10 61 62 63 82"));
    EXPECT_EQ(encode(0, bytesOf("abcabcabcabc")),
              hex("00 00 00 00 61 62 63 61 62 63 61 62 63 61 62 63"));
    EXPECT_EQ(encode(5, bytesOf("aa")), hex("00 00 00 00 61 61")) << "too short to search";
    EXPECT_EQ(encode(5, bytesOf("a")), hex("00 00 00 00 61"));
    // Three bytes are the shortest source that is searched: a literal, then token 0x10, which is
    // length 2 at offset 1.
    EXPECT_EQ(encode(5, bytesOf("aaa")), hex("00 00 00 40 61 10"));
}

TEST_F(QuenzaPlugin, ReportsAndStopsAsEachModeDoes) {
    ProgressRecorder stored, search, tiny;
    const Bytes source = Bytes(20000, 0x30);
    ASSERT_TRUE(encode(0, source, &stored));
    // Stored mode reports each 8192 source bytes and once more at the end.
    EXPECT_EQ(stored.reports, (Reports{{0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}}));
    ASSERT_TRUE(encode(5, source, &search));
    // Search mode reports far less here: the first byte has nothing before it to match, and the
    // other 19999 equal bytes fit in one match.
    EXPECT_EQ(search.reports, (Reports{{1, 20000}, {20000, 20000}}));
    ASSERT_TRUE(encode(5, bytesOf("ab"), &tiny));
    EXPECT_EQ(tiny.reports, (Reports{{0, 2}, {2, 2}})) << "a 2-byte source reports as stored";

    // A stop at the first report leaves the cell; at the final one the cell is already set.
    for (int32_t level : {0, 5}) {
        Bytes out(encodeBound(source.size()));
        ProgressRecorder first;
        first.stopAt = 0;
        uint32_t cell = static_cast<uint32_t>(out.size());
        EXPECT_EQ(call.encode(1, level, source.data(), 20000, out.data(), &cell,
                              &ProgressRecorder::callback, first.data()),
                  0);
        EXPECT_EQ(cell, out.size());

        ProgressRecorder last;
        // stopAt is the index of a report counted from 0, so these are the final ones of the four
        // and the two reports listed above.
        last.stopAt = level == 0 ? 3 : 1;
        EXPECT_EQ(call.encode(1, level, source.data(), 20000, out.data(), &cell,
                              &ProgressRecorder::callback, last.data()),
                  0);
        EXPECT_EQ(last.reports.back(), std::pair(20000u, 20000u));
        // Although the call failed, the cell holds the same length as a run that was not stopped.
        EXPECT_EQ(cell, encode(level, source)->size());
    }
}

TEST_F(QuenzaPlugin, DecodesWithTheExactLengthAndAFinalReport) {
    const Bytes source = randomBytes(30000, 5);
    const Bytes data = *encode(5, source);
    const auto size = static_cast<uint32_t>(data.size());
    uint32_t length = 0;
    ASSERT_EQ(call.getDecodedLength(1, data.data(), size, &length), 1);
    ASSERT_EQ(length, source.size());

    Bytes out(source.size());
    ProgressRecorder progress;
    ASSERT_EQ(call.decode(1, data.data(), size, out.data(), &length, &ProgressRecorder::callback,
                          progress.data()),
              1);
    EXPECT_EQ(out, source);
    EXPECT_EQ(length, source.size()) << "the cell keeps the number of bytes written";
    ASSERT_GE(progress.reports.size(), 3u);
    // Decoding counts progress in encoded bytes: the total is the size of data, not of the output.
    EXPECT_EQ(progress.reports.front(), std::pair(0u, size));
    EXPECT_EQ(progress.reports.back(), std::pair(size, size));

    ProgressRecorder last;
    // The length cell is not set again before this call. It still holds 30000 from the decode
    // above, which is the exact claim that decode needs.
    last.stopAt = static_cast<int>(progress.reports.size()) - 1;
    EXPECT_EQ(call.decode(1, data.data(), size, out.data(), &length, &ProgressRecorder::callback,
                          last.data()),
              0) << "a stop at the final report fails although the output is complete";
    EXPECT_EQ(last.reports, progress.reports);

    // The destination has room for the length claimed, as the interface asks.
    Bytes roomForOneMore(source.size() + 1);
    // The claim must equal the decoded length exactly. 30001 is refused for 30000 bytes of output
    // even though the buffer is large enough.
    length = static_cast<uint32_t>(roomForOneMore.size());
    EXPECT_EQ(call.decode(1, data.data(), size, roomForOneMore.data(), &length, nullptr, 0), 0);
    EXPECT_EQ(length, source.size() + 1) << "a failed decode leaves the cell";
}

TEST_F(QuenzaPlugin, BadDataLeavesThePartialCount) {
    // Flag byte 0x20 is bit 29, so item 2 is the match. Token 0x11 means length 2 at offset 2, and
    // the count is 2 + 2 = 4.
    const Bytes data = hex("00 00 00 20 61 62 11");  // a, b, then offset 2 of 2: fine
    uint32_t length = 0;
    EXPECT_EQ(call.getDecodedLength(1, data.data(), 7, &length), 1);
    EXPECT_EQ(length, 4u);
    const Bytes bad = hex("00 00 00 20 61 62 12");  // offset 3 after 2 bytes
    // Token 0x12 reaches one byte before the start of the output. Unlike a failed decode, the
    // failed length walk does write the cell: the 2 bytes counted before the bad match.
    EXPECT_EQ(call.getDecodedLength(1, bad.data(), 7, &length), 0);
    EXPECT_EQ(length, 2u);
}

}  // namespace
}  // namespace lumbra::test
