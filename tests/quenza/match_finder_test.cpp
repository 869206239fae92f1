// The shipped match finder against the exhaustive scan: the same match at every position, and
// so the same output, on generated data of every kind and on the benchmark's corpora (files of
// this machine).
//
// The amount of data is kept small for CI. For a long run set LUMBRA_QUENZA_DIFFERENTIAL_MB,
// in megabytes, and run only these tests (each prints how many bytes it compared):
//   LUMBRA_QUENZA_DIFFERENTIAL_MB=400 build/tests/quenza/quenza_test --gtest_filter=*Finders*
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>

#include "bench/bench_corpus.h"
#include "plugins/quenza/quenza_format.h"
#include "plugins/quenza/search_encoder.h"
#include "tests/quenza/quenza_test_support.h"
#include "tests/quenza/sample_data.h"

namespace lumbra::test {
namespace {

using quenza::ChainMatchFinder;
using quenza::ExhaustiveMatchFinder;
using quenza::Match;

// An unoptimised build (the sanitizer run) compares an eighth as much.
size_t scaledForBuild(size_t bytes) {
#ifdef NDEBUG
    return bytes;
#else
    return bytes / 8;
#endif
}

// Bytes of input compared in full output, half generated and half from files.
size_t differentialBytes() {
    if (const char* text = std::getenv("LUMBRA_QUENZA_DIFFERENTIAL_MB")) {
        return std::strtoull(text, nullptr, 10) << 20;
    }
    return scaledForBuild(size_t{6} << 20);
}

// Bytes compared at every position, per sample: the exhaustive scan costs far more there.
const size_t kEveryPositionBytes = scaledForBuild(16 << 10);

// Asks both finders at every position and stops at the first that differs.
void expectSameMatchAtEveryPosition(const Bytes& source, const std::string& what) {
    const ExhaustiveMatchFinder reference(view(source));
    ChainMatchFinder chain(view(source));
    const auto size = static_cast<uint32_t>(source.size());
    for (uint32_t position = 1; position < size; ++position) {
        const uint32_t limit = std::min(size - position, quenza::kMaxLength);
        const Match expected = asWritten(reference.find(position, limit));
        const Match actual = asWritten(chain.find(position, limit));
        if (actual != expected) {
            ADD_FAILURE() << what << " at " << position << ": exhaustive (" << expected.length
                          << ", " << expected.offset << "), chain (" << actual.length << ", "
                          << actual.offset << ")";
            return;
        }
    }
}

// Both finders' output, compared; and the way back.
void expectSameOutput(const Bytes& source, const std::string& what) {
    const Bytes expected = searchEncoded<ExhaustiveMatchFinder>(source);
    const Bytes actual = searchEncoded<ChainMatchFinder>(source);
    if (actual != expected) {
        const auto differ = std::mismatch(expected.begin(), expected.end(), actual.begin(),
                                          actual.end());
        ADD_FAILURE() << what << ": outputs differ at byte " << (differ.first - expected.begin())
                      << " of " << expected.size();
        expectSameMatchAtEveryPosition(source, what);  // names the position
        return;
    }
    EXPECT_EQ(decoded(actual, source.size()), source) << what;
}

class MatchFinders : public ::testing::TestWithParam<SampleKind> {};

TEST_P(MatchFinders, AgreeAtEveryPosition) {
    for (uint32_t seed : {1u, 2u}) {
        expectSameMatchAtEveryPosition(GetParam().make(kEveryPositionBytes, seed),
                                       GetParam().name + " seed " + std::to_string(seed));
    }
}

TEST_P(MatchFinders, GiveTheSameOutput) {
    // Pieces of growing size, so that short sources and long ones are both covered.
    const size_t budget = differentialBytes() / 2 / sampleKinds().size();
    size_t done = 0, piece = 1;
    for (uint32_t seed = 1; done < budget; ++seed, piece = std::min(piece * 4, size_t{4} << 20)) {
        const size_t size = std::min(piece + seed, budget - done);
        expectSameOutput(GetParam().make(size, seed),
                         GetParam().name + " size " + std::to_string(size));
        if (HasFailure()) return;
        done += size;
    }
    std::printf("%s: %zu bytes compared in full output\n", GetParam().name.c_str(), done);
}

INSTANTIATE_TEST_SUITE_P(Generated, MatchFinders, ::testing::ValuesIn(sampleKinds()),
                         [](const auto& paramInfo) { return paramInfo.param.name; });

// Inputs made for the places where a finder can go wrong: where runs of one byte start and
// end against the window, ties between equally long matches at different offsets, periods
// around the window's size, matches that overlap their own output, and the last bytes of a
// source. Each is checked at every position where that stays quick, and always in full output.
struct CraftedInput {
    friend void PrintTo(const CraftedInput& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::function<Bytes()> make;
    bool everyPosition = true;
};

Bytes repeated(const Bytes& unit, size_t times) {
    Bytes out;
    for (size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

Bytes concatenated(std::initializer_list<Bytes> pieces) {
    Bytes out;
    for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

Bytes run(size_t length, uint8_t value = 0) { return Bytes(length, value); }

// Runs of one byte from 1 to 40 long, each followed by x or y, in every order a seed gives:
// each run has earlier ones shorter, as long and longer, followed by the same byte or not.
Bytes runsOfEveryLength(uint8_t value, uint32_t seed) {
    Bytes lengths;
    for (uint8_t length = 1; length <= 40; ++length) lengths.push_back(length);
    Bytes out;
    for (uint32_t round = 0; round < 4; ++round) {
        const Bytes order = randomBytes(lengths.size(), seed + round);
        for (size_t i = 0; i < lengths.size(); ++i) {
            out.insert(out.end(), lengths[(i * 7 + order[i]) % lengths.size()], value);
            out.push_back(order[i] % 2 ? 'x' : 'y');
        }
    }
    return out;
}

// A block that comes back period bytes after each start, three times over.
Bytes periodic(size_t period, uint32_t seed) { return repeated(randomBytes(period, seed), 3); }

const CraftedInput kCraftedInputs[] = {
    {"RunsOfSpaces", [] { return runsOfEveryLength(' ', 1); }},
    {"RunsOfZeros", [] { return runsOfEveryLength(0, 2); }},
    // Runs longer than the window, so that the floor cuts them.
    {"RunCutByTheWindow",
     [] { return concatenated({run(1700), randomBytes(300, 3), run(40), bytesOf("x"), run(60)}); }},
    {"RunBehindFillerNearTheFloor",
     [] {
         return concatenated({randomBytes(100, 4), run(30), bytesOf("q"), randomBytes(1500, 5),
                              run(12), bytesOf("q"), run(30), bytesOf("q")});
     }},
    // Two runs of 12, each followed by z: the first matches 1535 bytes back (the last 12 of a
    // run of 20, also followed by z); from the second, the first run's start is 1536 bytes
    // back, so the window holds only its last 11 bytes.
    {"RunsAtTheWindowEdge",
     [] {
         return concatenated({run(20, 'r'), bytesOf("z"), randomBytes(1522, 6), run(12, 'r'),
                              bytesOf("z"), randomBytes(1523, 7), run(12, 'r'), bytesOf("z")});
     }},
    {"RunInsideARun", [] { return concatenated({run(20, 'b'), bytesOf("Xbbbbbbbbbbbbbbbbbbbbbbbb")}); }},
    {"Period1534", [] { return periodic(1534, 8); }},
    {"Period1535", [] { return periodic(1535, 9); }},
    {"Period1536", [] { return periodic(1536, 10); }},
    {"Period1537", [] { return periodic(1537, 11); }},
    {"PeriodTwoOverlapping", [] { return repeated(bytesOf("ab"), 600); }},
    {"PeriodsOfOneToNine",
     [] {
         Bytes out;
         for (uint32_t period = 1; period <= 9; ++period) {
             out = concatenated({out, repeated(randomBytes(period, 12 + period), 50), bytesOf("|")});
         }
         return out;
     }},
    // The same 6 bytes 7, 40, 700 and 1535 bytes back; the farthest copy is one byte longer.
    {"TiesAtEveryDistance",
     [] {
         const Bytes unit = bytesOf("tie!ab");
         return concatenated({unit, bytesOf("c"), randomBytes(828, 13), unit,
                              randomBytes(654, 14), unit, randomBytes(27, 15), unit,
                              randomBytes(1, 16), unit, bytesOf("c")});
     }},
    {"RunsBeyondTheLongestMatch",
     [] { return concatenated({run(65535), run(1, 1), run(65536), run(1, 2), run(131071)}); },
     false},
    {"LongRunOutOfReach",
     [] { return concatenated({run(70000, 'k'), randomBytes(2000, 17), run(70000, 'k')}); },
     false},
};

class CraftedInputTest : public ::testing::TestWithParam<CraftedInput> {};

TEST_P(CraftedInputTest, BothFindersAgree) {
    const Bytes source = GetParam().make();
    if (GetParam().everyPosition) expectSameMatchAtEveryPosition(source, GetParam().name);
    expectSameOutput(source, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Quenza, CraftedInputTest, ::testing::ValuesIn(kCraftedInputs),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// The last 7 bytes of a source are searched byte by byte: every short source of runs and
// repeats, and every cut of a longer one near its end.
TEST(CraftedInputs, TheLastBytesOfEveryShortSource) {
    const Bytes pieces = concatenated({run(9, 'a'), bytesOf("bab"), run(4, 'a'), bytesOf("abcabcab"),
                                       run(3, 'c'), bytesOf("ab")});
    for (size_t size = 3; size <= pieces.size(); ++size) {
        const Bytes source(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(size));
        expectSameMatchAtEveryPosition(source, "first " + std::to_string(size) + " bytes");
        expectSameOutput(source, "first " + std::to_string(size) + " bytes");
    }
}

// Files of this machine (and generated log lines), as the benchmark takes them.
struct MachineCorpus {
    friend void PrintTo(const MachineCorpus& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::vector<uint8_t> (*make)(size_t size);
};

const MachineCorpus kMachineCorpora[] = {
    {"Text", bench::textCorpus},
    {"Headers", bench::sourceCorpus},
    {"Programs", bench::binaryCorpus},
    {"GeneratedLog", bench::generatedCorpus},
};

class MatchFindersOnFiles : public ::testing::TestWithParam<MachineCorpus> {};

TEST_P(MatchFindersOnFiles, GiveTheSameOutput) {
    const size_t budget = differentialBytes() / 2 / std::size(kMachineCorpora);
    const Bytes corpus = GetParam().make(std::max(budget, kEveryPositionBytes));
    if (corpus.empty()) GTEST_SKIP() << "this machine has no such files";
    // Pieces of 1 MiB, the size of a typical archive entry here.
    for (size_t start = 0; start < corpus.size(); start += 1 << 20) {
        const size_t end = std::min(corpus.size(), start + (size_t{1} << 20));
        expectSameOutput(Bytes(corpus.begin() + static_cast<std::ptrdiff_t>(start),
                               corpus.begin() + static_cast<std::ptrdiff_t>(end)),
                         std::string(GetParam().name) + " from byte " + std::to_string(start));
        if (HasFailure()) return;
    }
    std::printf("%s: %zu bytes compared in full output\n", GetParam().name, corpus.size());
    const auto sample = static_cast<std::ptrdiff_t>(std::min(corpus.size(), kEveryPositionBytes));
    expectSameMatchAtEveryPosition(Bytes(corpus.begin(), corpus.begin() + sample),
                                   GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Machine, MatchFindersOnFiles, ::testing::ValuesIn(kMachineCorpora),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace lumbra::test
