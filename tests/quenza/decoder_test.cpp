// The two readers of Quenza data: what they accept, what they refuse, the exact-length rule
// with its one-byte shortening, and the progress reports over the encoded position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugins/quenza/byte_copy.h"
#include "plugins/quenza/decoder.h"
#include "plugins/quenza/quenza_format.h"
#include "plugins/quenza/search_encoder.h"
#include "tests/quenza/quenza_stream.h"
#include "tests/quenza/quenza_test_support.h"
#include "tests/support/guarded_block.h"
#include "tests/support/progress_recorder.h"

namespace lumbra::test {
namespace {

using quenza::Outcome;
using Reports = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr uint8_t kUntouched = 0xEE;

// Decodes into a buffer with guard bytes behind the expected length, which must survive.
struct GuardedDecode {
    Outcome outcome;
    Bytes output;  // the expected-length part of the buffer, whatever the outcome

    static GuardedDecode run(const Bytes& data, size_t expected,
                             const plugin::Progress& progress = kNoProgress) {
        Bytes buffer(expected + 64, kUntouched);
        const Outcome outcome = quenza::decode(
            view(data), view(buffer).first(expected), progress);
        for (size_t i = expected; i < buffer.size(); ++i) {
            EXPECT_EQ(buffer[i], kUntouched) << "write past the expected length at " << i;
        }
        buffer.resize(expected);
        return {outcome, buffer};
    }
};

Bytes storedGroups(size_t literals) { return storedEncoded(Bytes(literals, 0x61)); }

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct BadData {
    friend void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Bytes data;
    uint32_t countBeforeFailure;  // what the length walk has counted when it stops
};

const BadData kBadData[] = {
    {"EndsInsideTheFlagWord", hex("00 00 00"), 0},
    {"FlagWordWithoutItems", hex("00 00 00 00"), 0},
    {"LoneFlagWordAfterAFullGroup", concat(storedGroups(32), hex("00 00 00 00")), 32},
    {"EndsBeforeTheLengthByte", hex("00 00 00 40 61 E0"), 1},
    {"EndsBeforeTheOffsetByte", hex("00 00 00 40 61 0A"), 1},
    {"EndsBetweenTheTwoLengthBytes", hex("00 00 00 40 61 F0 FF"), 1},
    {"EndsBeforeTheOffsetByteAfterTwoLengthBytes", hex("00 00 00 40 61 FA 05 00"), 1},
    {"OffsetBeyondTheOutput", hex("00 00 00 40 61 11"), 1},
    {"MatchBeforeAnyOutput", hex("00 00 00 80 10"), 0},
    {"FarOffsetBeyondTheOutput", concat(storedGroups(32), hex("00 00 00 80 1F FF")), 32},
};

class BadDataTest : public ::testing::TestWithParam<BadData> {};

TEST_P(BadDataTest, BothReadersRefuseIt) {
    const auto& [name, data, countBeforeFailure] = GetParam();
    const quenza::Result length = quenza::measureDecodedLength(view(data));
    EXPECT_EQ(length.outcome, Outcome::badData);
    EXPECT_EQ(length.length, countBeforeFailure) << "the partial count is kept";
    for (size_t expected : {size_t{0}, size_t{1}, size_t{2}, size_t{32}, size_t{33}, size_t{100}}) {
        EXPECT_NE(GuardedDecode::run(data, expected).outcome, Outcome::done) << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Quenza, BadDataTest, ::testing::ValuesIn(kBadData),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(QuenzaDecoder, SingleLiteral) {
    EXPECT_EQ(quenza::measureDecodedLength(view(hex("00 00 00 00 41"))).length, 1u);
    EXPECT_EQ(decoded(hex("00 00 00 00 41"), 1), Bytes{0x41});
}

TEST(QuenzaDecoder, EmptyDataIsEmptyOutput) {
    const quenza::Result length = quenza::measureDecodedLength({});
    EXPECT_TRUE(length.ok());
    EXPECT_EQ(length.length, 0u);
}

TEST(QuenzaDecoder, ALastMatchMayEndOneByteEarly) {
    const Bytes data = hex("00 00 00 40 61 40");  // 'a', then 5 copies at offset 1
    EXPECT_EQ(quenza::measureDecodedLength(view(data)).length, 6u);
    EXPECT_EQ(decoded(data, 6), Bytes(6, 0x61));
    EXPECT_EQ(decoded(data, 5), Bytes(5, 0x61));
    EXPECT_EQ(decoded(data, 4), std::nullopt);
    EXPECT_EQ(decoded(data, 7), std::nullopt);
}

TEST(QuenzaDecoder, TheExpectedLengthMustBeExactForLiterals) {
    const Bytes data = storedGroups(32);
    EXPECT_EQ(decoded(data, 31), std::nullopt);
    EXPECT_EQ(decoded(data, 33), std::nullopt);
    EXPECT_EQ(decoded(data, 32), Bytes(32, 0x61));
}

TEST(QuenzaDecoder, OffsetZeroLeavesTheDestinationAsItWas) {
    const Bytes data = hex("00 00 00 40 61 4A 00");
    EXPECT_EQ(quenza::measureDecodedLength(view(data)).length, 6u);
    const GuardedDecode result = GuardedDecode::run(data, 6);
    EXPECT_EQ(result.outcome, Outcome::done);
    EXPECT_EQ(result.output, (Bytes{0x61, kUntouched, kUntouched, kUntouched, kUntouched,
                                    kUntouched}));
}

TEST(QuenzaDecoder, OffsetZeroKeepsTheCallersBytesDeepInsideTheOutput) {
    // 2048 literals, far enough for every offset to reach back inside the output; then 4
    // literals, 20 bytes at offset 0 and 27 literals; then 32 literals.
    const Bytes data = concat(
        concat(storedEncoded(Bytes(2048, 0x41)),
               concat(hex("00 00 00 08 42 43 44 45 EA 14 00"), Bytes(27, 0x7A))),
        storedEncoded(Bytes(32, 0x5A)));
    Bytes expected(2048, 0x41);
    expected.insert(expected.end(), {0x42, 0x43, 0x44, 0x45});
    expected.insert(expected.end(), 20, kUntouched);
    expected.insert(expected.end(), 27, 0x7A);
    expected.insert(expected.end(), 32, 0x5A);
    EXPECT_EQ(quenza::measureDecodedLength(view(data)).length, expected.size());
    const GuardedDecode result = GuardedDecode::run(data, expected.size());
    EXPECT_EQ(result.outcome, Outcome::done);
    EXPECT_EQ(result.output, expected);
}

TEST(QuenzaDecoder, AFailedDecodeLeavesTheBytesAfterTheOutputAsTheyWere) {
    // Long enough for the decoder's fastest way, and ends in a few literals, which go out
    // with a store wider than themselves.
    std::string text = std::string(300, 'x');
    for (int line = 0; text.size() < 3000; ++line) {
        text += "Mississippi river, mile " + std::to_string(line * 7919 % 1000) + "\n";
    }
    const Bytes plain = bytesOf(text + std::string(300, 'y') + "Qz!");
    const Bytes data = searchEncoded<quenza::ChainMatchFinder>(plain);
    for (size_t extra : {1, 31, 32, 100}) {
        const GuardedDecode result = GuardedDecode::run(data, plain.size() + extra);
        EXPECT_EQ(result.outcome, Outcome::badData) << "the data ends early";
        Bytes expected = plain;
        expected.insert(expected.end(), extra, kUntouched);
        EXPECT_EQ(result.output, expected) << extra;
    }
}

// Far into the output, where the decoder writes ahead of itself, a match too long for what is
// left: the bytes written ahead are the caller's again when the decode fails there.
TEST(QuenzaDecoder, AFailureFarIntoTheOutputLeavesTheBytesAfterItAsTheyWere) {
    const Bytes plain = Bytes(2048, 0x41);
    Bytes data = storedEncoded(plain);
    for (int group = 0; group < 4; ++group) {  // matches of 65535 bytes, each too long
        data.insert(data.end(), 4, 0xFF);
        for (int item = 0; item < 32; ++item) data.insert(data.end(), {0xF0, 0xFF, 0xFF});
    }
    const GuardedDecode result = GuardedDecode::run(data, plain.size() + 1000);
    EXPECT_EQ(result.outcome, Outcome::badData);
    Bytes expected = plain;
    expected.resize(plain.size() + 1000, kUntouched);
    EXPECT_EQ(result.output, expected);
}

// At each report the destination holds a prefix of the output and the caller's bytes after it.
struct PrefixChecker {
    const Bytes* plain;
    std::span<const uint8_t> destination;
    int reports = 0;

    static int32_t LUMBRA_CALL callback(uintptr_t data, uint32_t, uint32_t) {
        auto* self = reinterpret_cast<PrefixChecker*>(data);
        ++self->reports;
        const auto& d = self->destination;
        size_t prefix = 0;
        while (prefix < d.size() && d[prefix] == (*self->plain)[prefix]) ++prefix;
        for (size_t i = prefix; i < d.size(); ++i) {
            if (d[i] != kUntouched) {
                ADD_FAILURE() << "byte " << i << " written ahead of the output (" << prefix << ")";
                break;
            }
        }
        return 1;
    }
};

// Decodes data, which must decode to plain, checking the destination at every report; returns
// how many reports there were.
int decodeCheckingEachReport(const Bytes& data, const Bytes& plain) {
    Bytes destination(plain.size(), kUntouched);
    PrefixChecker checker{&plain, destination};
    EXPECT_EQ(quenza::decode(view(data), view(destination),
                             {&PrefixChecker::callback, reinterpret_cast<uintptr_t>(&checker)}),
              Outcome::done);
    EXPECT_EQ(destination, plain);
    return checker.reports;
}

TEST(QuenzaDecoder, ProgressSeesOnlyDecodedBytes) {
    Bytes plain = randomBytes(60000, 4);
    for (size_t i = 0; i < plain.size(); i += 7) plain[i] = plain[i / 2];  // some matches
    for (auto& b : plain) b = b == kUntouched ? 0 : b;
    const Bytes data = searchEncoded<quenza::ChainMatchFinder>(plain);
    EXPECT_GT(decodeCheckingEachReport(data, plain), 5);
}

// Items that add nothing right before a report point: the report comes after the decoder's
// fastest way has written ahead of the output, and no later item has covered that up.
TEST(QuenzaDecoder, ProgressSeesOnlyDecodedBytesAfterItemsThatAddNothing) {
    Bytes plain = randomBytes(2048, 6);
    for (auto& b : plain) b = b == kUntouched ? 0 : b;
    Bytes data = storedEncoded(plain);
    while (data.size() < 2 * quenza::kProgressInterval) {  // groups of empty matches
        data.insert(data.end(), 4, 0xFF);
        for (int item = 0; item < 32; ++item) data.insert(data.end(), {0xE0, 0x00});
    }
    const Bytes tail(1000, 0x54);
    data = concat(data, storedEncoded(tail));
    plain = concat(plain, tail);
    EXPECT_GE(decodeCheckingEachReport(data, plain), 2);
}

TEST(QuenzaDecoder, ZeroLengthMatchAddsNothing) {
    const Bytes inside = hex("00 00 00 40 61 E0 00 62");  // a, empty match, b
    EXPECT_EQ(quenza::measureDecodedLength(view(inside)).length, 2u);
    EXPECT_EQ(decoded(inside, 2), bytesOf("ab"));

    const Bytes after = hex("00 00 00 40 61 E0 00");
    EXPECT_EQ(quenza::measureDecodedLength(view(after)).length, 1u);
    EXPECT_EQ(decoded(after, 1), std::nullopt) << "the data is not used up when E is reached";
}

TEST(QuenzaDecoder, CopiesOverlappingMatchesByteByByte) {
    // "abcde", then 40 bytes at offset 5 and 20 at offset 2: repeats of the last 5 and 2.
    const Bytes data = hex("00 00 00 06 61 62 63 64 65 E4 28 E1 14");
    std::string expected = "abcde";
    for (int i = 0; i < 40; ++i) expected += expected[expected.size() - 5];
    for (int i = 0; i < 20; ++i) expected += expected[expected.size() - 2];
    EXPECT_EQ(decoded(data, expected.size()), bytesOf(expected));
}

TEST(QuenzaDecoder, AMatchThatDoesNotFitFailsAlsoForAnEmptyExpectation) {
    // Left to the final length check, this match would pass for E = 0: nothing read is wrong
    // and the output "is complete". It reaches back before the output and cannot be applied.
    const Bytes data = hex("00 00 00 80 10");
    EXPECT_EQ(GuardedDecode::run(data, 0).outcome, Outcome::badData);
    EXPECT_EQ(quenza::measureDecodedLength(view(data)).outcome, Outcome::badData);
}

TEST(QuenzaDecoder, WideCopiesEqualAByteByByteCopy) {
    const Bytes history = randomBytes(64, 9);
    for (uint32_t offset = 0; offset <= 40; ++offset) {
        for (uint32_t length = 0; length <= 150; ++length) {
            Bytes expected = history;
            expected.resize(history.size() + length + 16, kUntouched);
            Bytes actual = expected;
            for (uint32_t k = 0; k < length; ++k) {
                expected[64 + k] = expected[64 + k - offset];
            }
            quenza::copyMatch(view(actual).data() + 64, offset, length);
            ASSERT_EQ(actual, expected) << "offset " << offset << ", length " << length;
        }
    }
}

// Far into a long output, where the decoder copies short matches with wide stores: every
// length up to past two chunks, against every near offset and a far one, with offset 0 too.
TEST(QuenzaDecoder, ShortMatchesFarIntoTheOutputEqualAByteByByteCopy) {
    Bytes expected = randomBytes(63 * quenza::kItemsPerGroup, 11);  // whole groups
    Bytes data = storedEncoded(expected);
    std::vector<std::pair<uint32_t, uint32_t>> matches;  // length, offset
    for (uint32_t length = 2; length <= 40; ++length) {
        for (uint32_t offset = 0; offset <= 40; ++offset) matches.emplace_back(length, offset);
        matches.emplace_back(length, 1000);
    }
    for (size_t first = 0; first < matches.size(); first += quenza::kItemsPerGroup) {
        data.insert(data.end(), 4, 0xFF);  // a group of matches only
        const size_t end = std::min<size_t>(first + quenza::kItemsPerGroup, matches.size());
        for (size_t i = first; i < end; ++i) {
            const auto [length, offset] = matches[i];
            // Written by hand: the encoder never writes offset 0 (a far code with offset byte 0).
            const bool far = offset == 0 || offset > 10;
            Bytes token{uint8_t((length <= 14 ? length - 1 : 14) << 4 |
                                (far ? 10 + offset / 256 : offset - 1))};
            if (length > 14) token.push_back(uint8_t(length));
            if (far) token.push_back(uint8_t(offset & 0xFF));
            data.insert(data.end(), token.begin(), token.end());
            const size_t at = expected.size();
            for (uint32_t k = 0; k < length; ++k) {
                expected.push_back(offset == 0 ? kUntouched : expected[at + k - offset]);
            }
        }
    }
    const GuardedDecode result = GuardedDecode::run(data, expected.size());
    EXPECT_EQ(result.outcome, Outcome::done);
    EXPECT_EQ(result.output, expected);
}

TEST(QuenzaDecoder, RefusesACountBeyondThirtyTwoBits) {
    // One literal, then 65537 matches of 65535 bytes: the last one passes 2^32 - 1.
    Bytes data;
    const uint32_t matches = 65537;
    uint32_t item = 0;
    auto flagAt = data.size();
    for (uint32_t i = 0; i <= matches; ++i, ++item) {
        if (item % 32 == 0) {
            flagAt = data.size();
            data.insert(data.end(), 4, 0);
        }
        if (i == 0) {
            data.push_back(0x00);
        } else {
            data[flagAt + 3 - (item % 32) / 8] |= static_cast<uint8_t>(0x80 >> (item % 8));
            data.insert(data.end(), {0xF0, 0xFF, 0xFF});
        }
    }
    // As the last group, and followed by enough data for the walk's fast way to take it.
    for (const size_t after : {size_t{0}, size_t{200}}) {
        Bytes followed = data;
        followed.insert(followed.end(), after, 0x61);
        const quenza::Result length = quenza::measureDecodedLength(view(followed));
        EXPECT_EQ(length.outcome, Outcome::badData) << after;
        EXPECT_EQ(length.length, 1u + 65535u * 65536u) << after;
    }

    ASSERT_NE(matches % 32, 0u) << "the last match shares its group with others";
    data.resize(data.size() - 3);  // without the last match
    EXPECT_TRUE(quenza::measureDecodedLength(view(data)).ok());
}

// Within a group's reach of the largest output there is, 2^32 - 1 bytes, the fast loop must
// still see that the group's wide stores would run past the end. Matches of offset 0, which
// write nothing, bring the output there without touching most of the destination; the last
// fast group ends in a literal whose 32-byte store would reach 30 bytes past the end.
TEST(QuenzaDecoder, NoWideStorePastTheEndOfAnOutputOfNearlyFourGiB) {
    if (sizeof(size_t) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    constexpr uint64_t kExpected = UINT32_MAX;
    constexpr uint64_t kLeftForTheEnd = 31 * 32 + 1 + 1;  // what the last two groups decode
    QuenzaStream stream;
    stream.literals(randomBytes(2048, 5));
    size_t items = 2048;
    for (; stream.decodedLength() < kExpected - kLeftForTheEnd || items % 32 != 0; ++items) {
        stream.match(static_cast<uint32_t>(std::min<uint64_t>(
                         kExpected - kLeftForTheEnd - stream.decodedLength(), 65535)),
                     0);
    }
    // Two whole groups: the fast loop takes a group only with 165 bytes of data from its start.
    for (int item = 0; item < 31; ++item) stream.match(32, 100);
    stream.literals({0x5A});
    for (int item = 0; item < 31; ++item) stream.match(0, 100);
    stream.literals({0xA5});
    ASSERT_EQ(stream.decodedLength(), kExpected);

    const GuardedBlock destination(kExpected);
    for (const auto path : {quenza::DecodePath::portable, quenza::DecodePath::shuffled}) {
        if (!quenza::isAvailable(path)) continue;
        EXPECT_EQ(quenza::decode(view(stream.data()), destination.bytes(), kNoProgress, path),
                  Outcome::done);
        EXPECT_EQ(destination.bytes()[kExpected - 2], std::byte{0x5A});
        EXPECT_EQ(destination.bytes()[kExpected - 1], std::byte{0xA5});
    }
}

// Item starts of stored groups: each group's flag word, then each literal after the first.
std::vector<uint32_t> storedItemStarts(uint32_t literals) {
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < literals; ++i) {
        const uint32_t group = i / 32, index = i % 32;
        starts.push_back(group * 36 + (index == 0 ? 0 : 4 + index));
    }
    return starts;
}

TEST(QuenzaDecoder, ReportsAtTheFirstItemStartPastEachReportPoint) {
    const uint32_t literals = 20000;
    const Bytes data = storedGroups(literals);
    const auto size = static_cast<uint32_t>(data.size());
    Reports expected;
    uint64_t point = 0;
    for (uint32_t start : storedItemStarts(literals)) {
        if (start >= point) {
            expected.emplace_back(start, size);
            point = uint64_t{start} + 8192;
        }
    }
    ASSERT_GT(expected.size(), 2u);

    ProgressRecorder recorder;
    const GuardedDecode result =
        GuardedDecode::run(data, literals, {&ProgressRecorder::callback, recorder.data()});
    EXPECT_EQ(result.outcome, Outcome::done);
    EXPECT_EQ(recorder.reports, expected) << "the final report is the plug-in's";
}

TEST(QuenzaDecoder, StopsAtOnceWhenProgressSaysSo) {
    const Bytes data = storedGroups(20000);
    ProgressRecorder first;
    first.stopAt = 0;
    const GuardedDecode stoppedFirst =
        GuardedDecode::run(data, 20000, {&ProgressRecorder::callback, first.data()});
    EXPECT_EQ(stoppedFirst.outcome, Outcome::cancelled);
    EXPECT_EQ(stoppedFirst.output, Bytes(20000, kUntouched));

    ProgressRecorder second;
    second.stopAt = 1;
    const GuardedDecode stoppedSecond =
        GuardedDecode::run(data, 20000, {&ProgressRecorder::callback, second.data()});
    EXPECT_EQ(stoppedSecond.outcome, Outcome::cancelled);
    EXPECT_EQ(second.reports.size(), 2u);
    EXPECT_EQ(stoppedSecond.output.back(), kUntouched) << "nothing decoded after the stop";
}

}  // namespace
}  // namespace lumbra::test
