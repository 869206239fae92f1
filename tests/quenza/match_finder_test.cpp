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
