// The two encoding modes: capacity rules, progress reports, and the limits of the match rule
// (window edge, longest match, incompressible input).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plugins/quenza/quenza_format.h"
#include "plugins/quenza/search_encoder.h"
#include "plugins/quenza/stored_encoder.h"
#include "tests/quenza/quenza_test_support.h"
#include "tests/quenza/sample_data.h"
#include "tests/support/progress_recorder.h"

namespace lumbra::test {
namespace {

using quenza::Outcome;
using Reports = std::vector<std::pair<uint32_t, uint32_t>>;

// Destinations are filled with this value first, so a byte that still holds it counts as not
// written.
constexpr uint8_t kUntouched = 0xEE;

enum class Mode { stored, search };
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as Mode.
void PrintTo(Mode mode, std::ostream* os) { *os << (mode == Mode::stored ? "stored" : "search"); }

// The size of the destination is the capacity the encoder may use. The caller picks it and sees
// the outcome even on failure, which is how the tests below offer too little room.
quenza::Result encodeInto(Mode mode, const Bytes& source, Bytes& destination,
                          const plugin::Progress& progress = kNoProgress) {
    return mode == Mode::stored
               ? quenza::encodeStored(view(source), view(destination), progress)
               : quenza::encodeSearch<quenza::ChainMatchFinder>(view(source), view(destination),
                                                                progress);
}

Bytes encodedWith(Mode mode, const Bytes& source) {
    return mode == Mode::stored ? storedEncoded(source)
                                : searchEncoded<quenza::ChainMatchFinder>(source);
}

// Compares raw bytes without regard to item boundaries, so a hit may also begin inside a literal
// run or in the middle of a match item.
bool contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

class CapacityTest : public ::testing::TestWithParam<Mode> {};

// The length of a roomy encoding serves as the exact capacity for a second run, which must give
// the same bytes, and then as the measure for a run with one byte less.
TEST_P(CapacityTest, TheProducedLengthIsEnoughAndOneByteLessIsNot) {
    const Mode mode = GetParam();
    for (const Bytes& source : {bytesOf("abc"), bytesOf("aaa"), bytesOf("Mississippi river"),
                                randomBytes(1000, 3), Bytes(5000, 0x20), distinctPairs(700)}) {
        const Bytes expected = encodedWith(mode, source);
        ASSERT_LE(expected.size(), encodeBound(source.size()));

        Bytes exact(expected.size());
        const quenza::Result fits = encodeInto(mode, source, exact);
        EXPECT_TRUE(fits.ok());
        EXPECT_EQ(fits.length, expected.size());
        EXPECT_EQ(exact, expected);

        // No source here is empty, so the encoding is never empty and the subtraction cannot wrap.
        Bytes short1(expected.size() - 1, kUntouched);
        EXPECT_EQ(encodeInto(mode, source, short1).outcome, Outcome::noRoom) << source.size();
        // Only stored mode is held to an untouched destination; search mode may have put out whole
        // groups before the room ran out.
        if (mode == Mode::stored) {
            EXPECT_EQ(short1, Bytes(short1.size(), kUntouched)) << "found before writing";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Quenza, CapacityTest, ::testing::Values(Mode::stored, Mode::search),
                         [](const auto& paramInfo) {
                             return paramInfo.param == Mode::stored ? "Stored" : "Search";
                         });

// Four bytes hold a flag word but no item, so nothing may be written. "abc" becomes three
// literals, 4 + 3 = 7 bytes; "aaa" becomes a literal and a one-byte match, 4 + 1 + 1 = 6.
TEST(SearchMode, NeedsRoomForAFlagWordAndOneByte) {
    Bytes four(4, kUntouched);
    EXPECT_EQ(encodeInto(Mode::search, bytesOf("abc"), four).outcome, Outcome::noRoom);
    EXPECT_EQ(four, Bytes(4, kUntouched));

    Bytes six(6), seven(7);
    EXPECT_EQ(encodeInto(Mode::search, bytesOf("abc"), six).outcome, Outcome::noRoom);
    EXPECT_TRUE(encodeInto(Mode::search, bytesOf("abc"), seven).ok());
    EXPECT_EQ(encodeInto(Mode::stored, bytesOf("abc"), six).outcome, Outcome::noRoom);
    EXPECT_TRUE(encodeInto(Mode::stored, bytesOf("abc"), seven).ok());

    Bytes five(5);
    EXPECT_EQ(encodeInto(Mode::search, bytesOf("aaa"), five).outcome, Outcome::noRoom);
    EXPECT_TRUE(encodeInto(Mode::search, bytesOf("aaa"), six).ok());
    // In the last flag byte 0x40 marks the second item as a match. Its token 0x10 means length 1 +
    // 1 = 2 and offset 0 + 1 = 1.
    EXPECT_EQ(six, hex("00 00 00 40 61 10"));
}

// Equality with the stored bytes means that neither finder produced a single match. The small
// sizes lie on both sides of the 32-item group boundary.
TEST(SearchMode, IncompressibleDataGivesTheStoredBytes) {
    for (size_t size : {3, 31, 32, 33, 64, 65, 5000, 65280}) {
        const Bytes source = distinctPairs(size);
        EXPECT_EQ(searchEncoded<quenza::ChainMatchFinder>(source), storedEncoded(source)) << size;
        EXPECT_EQ(searchEncoded<quenza::ExhaustiveMatchFinder>(source), storedEncoded(source));
    }
}

TEST(SearchMode, ReachesExactlyToTheWindowEdge) {
    // A block of 64 bytes that comes back 1535 and 1536 bytes after its start.
    for (uint32_t distance : {quenza::kMaxOffset, quenza::kMaxOffset + 1}) {
        Bytes source = randomBytes(distance + 64, distance);
        std::copy_n(source.begin(), 64, source.begin() + distance);
        // Always 64, the bytes left from the second block to the end of the source, so a match
        // cannot run past the end.
        const auto limit = static_cast<uint32_t>(source.size()) - distance;
        const quenza::Match reference =
            quenza::ExhaustiveMatchFinder(view(source)).find(distance, limit);
        // A new finder is asked for this position straight away, without calls for earlier ones,
        // and must agree with the exhaustive search.
        quenza::ChainMatchFinder chain(view(source));
        EXPECT_EQ(asWritten(chain.find(distance, limit)), asWritten(reference));

        const Bytes encoded = searchEncoded<quenza::ChainMatchFinder>(source);
        // The largest offset splits as 1535 = 5 * 256 + 255: the low nibble is 10 + 5 = 15 and the
        // offset byte 255. The high nibble 0xE says that one length byte follows.
        const Bytes itemBytes{0xEF, 0x40, 0xFF};  // length byte 64, offset code 15, byte 0xFF
        if (distance == quenza::kMaxOffset) {
            EXPECT_EQ(reference, (quenza::Match{64, quenza::kMaxOffset}));
            EXPECT_TRUE(contains(encoded, itemBytes));
        } else {
            EXPECT_LT(reference.length, 64u) << "1536 bytes back is out of reach";
            EXPECT_FALSE(contains(encoded, itemBytes));
        }
        EXPECT_EQ(encoded, searchEncoded<quenza::ExhaustiveMatchFinder>(source));
        EXPECT_EQ(decoded(encoded, source.size()), source);
    }
}

// A run starts with one literal, and the rest are matches at offset 1. For 65538 bytes that is 1 +
// 65535 + 2, so the last match takes the short form 0x10.
TEST(SearchMode, CutsLongRunsIntoMatchesOfAtMost65535) {
    EXPECT_EQ(searchEncoded<quenza::ChainMatchFinder>(Bytes(65536, 7)),
              hex("00 00 00 40 07 F0 FF FF"));
    EXPECT_EQ(searchEncoded<quenza::ChainMatchFinder>(Bytes(65538, 7)),
              hex("00 00 00 60 07 F0 FF FF 10"));
    const Bytes source = Bytes(200000, 0x41);
    const Bytes encoded = searchEncoded<quenza::ChainMatchFinder>(source);
    // 1 + 3 * 65535 = 196606 leaves 3394 bytes, which is 0x0D42 and is stored low byte first. Flag
    // byte 0x78 is one literal followed by four matches.
    EXPECT_EQ(encoded, hex("00 00 00 78 41 F0 FF FF F0 FF FF F0 FF FF F0 42 0D"));
    EXPECT_EQ(decoded(encoded, source.size()), source);
}

TEST(StoredMode, ReportsBeforeEveryGroupAtAMultipleOfTheInterval) {
    const Bytes source = randomBytes(20000, 1);
    ProgressRecorder recorder;
    Bytes destination(encodeBound(source.size()));
    EXPECT_TRUE(encodeInto(Mode::stored, source, destination,
                           {&ProgressRecorder::callback, recorder.data()})
                    .ok());
    // Positions count source bytes, not encoded ones. 8192 is 256 groups of 32, so each report
    // point falls on a group start; the end at 20000 gets no report here.
    EXPECT_EQ(recorder.reports, (Reports{{0, 20000}, {8192, 20000}, {16384, 20000}}));
}

// The first report comes at position 1, after the opening literal, and each later point lies 8192
// past the position last reported, not at a fixed multiple.
TEST(SearchMode, ReportsAtTheFirstItemPastEachReportPoint) {
    struct Case {
        Bytes source;
        Reports reports;
    };
    const Case cases[] = {
        // Literals only: every position starts an item.
        {distinctPairs(20000), {{1, 20000}, {8193, 20000}, {16385, 20000}}},
        // A literal, then matches starting at 1 and 65536.
        {Bytes(100000, 0), {{1, 100000}, {65536, 100000}}},
    };
    for (const auto& [source, reports] : cases) {
        ProgressRecorder recorder;
        Bytes destination(encodeBound(source.size()));
        EXPECT_TRUE(encodeInto(Mode::search, source, destination,
                               {&ProgressRecorder::callback, recorder.data()})
                        .ok());
        EXPECT_EQ(recorder.reports, reports);
    }
}

TEST(SearchMode, StopsAtOnceWhenProgressSaysSo) {
    const Bytes source = distinctPairs(20000);
    // The value is the index of the report that asks for the stop, so stopAt + 1 reports show that
    // none followed it.
    for (int stopAt : {0, 1}) {
        ProgressRecorder recorder;
        recorder.stopAt = stopAt;
        Bytes destination(encodeBound(source.size()), kUntouched);
        EXPECT_EQ(encodeInto(Mode::search, source, destination,
                             {&ProgressRecorder::callback, recorder.data()})
                      .outcome,
                  Outcome::cancelled);
        EXPECT_EQ(recorder.reports.size(), static_cast<size_t>(stopAt + 1));
        // Groups are written whole: the literals of position 8193 on were never written.
        EXPECT_EQ(destination.back(), kUntouched);
    }
}

}  // namespace
}  // namespace lumbra::test
