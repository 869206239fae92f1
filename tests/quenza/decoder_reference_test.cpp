// The decoder, through each of its paths, against the byte-by-byte reference: the same
// verdict, the same bytes in the whole destination (also where an offset-0 match keeps the
// caller's bytes, after a cancel and after a failure) and the same progress reports. Source
// and destination each end right before a page that faults, so that a read past the data or
// a write past the expected length stops the test in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "plugins/quenza/decoder.h"
#include "plugins/quenza/reference_decoder.h"
#include "plugins/quenza/search_encoder.h"
#include "tests/quenza/quenza_stream.h"
#include "tests/quenza/quenza_test_support.h"
#include "tests/quenza/worked_examples.h"
#include "tests/support/guarded_block.h"
#include "tests/support/progress_recorder.h"

namespace lumbra::test {
namespace {

using quenza::DecodePath;
using quenza::Outcome;
using Form = QuenzaStream::LengthForm;
using OffsetForm = QuenzaStream::OffsetForm;
using Decode = std::function<Outcome(std::span<const std::byte>, std::span<std::byte>,
                                     const plugin::Progress&)>;

// What the destination holds before decoding: no decoded byte of the cases below looks like
// it everywhere, so a byte that should have been kept and was not shows.
uint8_t callerByte(size_t i) { return static_cast<uint8_t>(i * 7 + 0x35); }

struct Run {
    Outcome outcome;
    Bytes destination;
    std::vector<uint32_t> reports;
};

// How the caller listens: not at all, to every report, or stopping at the first or second.
enum class Listening { none, recorded, stopsAtFirst, stopsAtSecond };
constexpr Listening kEveryListening[] = {Listening::none, Listening::recorded,
                                         Listening::stopsAtFirst, Listening::stopsAtSecond};

Run run(const Decode& decode, const Bytes& data, size_t expected, Listening listening) {
    const GuardedBlock source(data.size()), destination(expected);
    std::copy(data.begin(), data.end(), reinterpret_cast<uint8_t*>(source.bytes().data()));
    for (size_t i = 0; i < expected; ++i) destination.bytes()[i] = std::byte{callerByte(i)};
    ProgressRecorder recorder;
    recorder.stopAt = listening == Listening::stopsAtFirst ? 0
                      : listening == Listening::stopsAtSecond ? 1
                                                              : -1;
    const plugin::Progress progress = listening == Listening::none
                                          ? plugin::Progress(nullptr, 0)
                                          : plugin::Progress(&ProgressRecorder::callback,
                                                             recorder.data());
    const Outcome outcome = decode(source.bytes(), destination.bytes(), progress);
    Run result{outcome, Bytes(expected), {}};
    std::transform(destination.bytes().begin(), destination.bytes().end(),
                   result.destination.begin(), [](std::byte b) { return uint8_t(b); });
    for (const auto& report : recorder.reports) {
        EXPECT_EQ(report.second, data.size());
        result.reports.push_back(report.first);
    }
    return result;
}

std::vector<DecodePath> availablePaths() {
    std::vector<DecodePath> paths;
    for (DecodePath path : {DecodePath::portable, DecodePath::shuffled}) {
        if (quenza::isAvailable(path)) paths.push_back(path);
    }
    return paths;
}

const char* nameOf(DecodePath path) {
    return path == DecodePath::portable ? "portable" : "shuffled";
}

std::string firstDifference(const Bytes& actual, const Bytes& expected) {
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (a == actual.end()) return "none";
    return "byte " + std::to_string(a - actual.begin()) + ": " + std::to_string(*a) +
           " instead of " + std::to_string(*e);
}

// Both readers of the data, every path, each way of listening, each expected length given.
void expectSameAsReference(const Bytes& data, const std::vector<uint64_t>& expectedLengths,
                           std::span<const Listening> listenings = kEveryListening) {
    const quenza::Result length = quenza::measureDecodedLength(view(data));
    const quenza::Result referenceLength = quenza::reference::measureDecodedLength(view(data));
    EXPECT_EQ(length.outcome, referenceLength.outcome);
    EXPECT_EQ(length.length, referenceLength.length);
    for (const uint64_t expected : expectedLengths) {
        for (const Listening listening : listenings) {
            const Run want = run(quenza::reference::decode, data, expected, listening);
            for (const DecodePath path : availablePaths()) {
                const Run got = run(
                    [path](auto source, auto destination, const auto& progress) {
                        return quenza::decode(source, destination, progress, path);
                    },
                    data, expected, listening);
                const std::string where = std::string(nameOf(path)) + " path, E = " +
                                          std::to_string(expected) + ", listening " +
                                          std::to_string(static_cast<int>(listening));
                EXPECT_EQ(got.outcome, want.outcome) << where;
                EXPECT_TRUE(got.destination == want.destination)
                    << where << ", first difference at " << firstDifference(got.destination, want.destination);
                EXPECT_EQ(got.reports, want.reports) << where;
            }
        }
    }
}

// E as the data gives it, one less (the shortening of a last match) and one more.
std::vector<uint64_t> aroundTheLength(uint64_t decodedLength) {
    std::vector<uint64_t> lengths{decodedLength, decodedLength + 1};
    if (decodedLength > 0) lengths.push_back(decodedLength - 1);
    return lengths;
}

// Enough output for every offset to reach back inside it, where the fast loop runs: by
// default a few groups into it; 1536 literals end the last group before the first it takes.
QuenzaStream afterAFarStart(size_t literals = 2048) {
    QuenzaStream stream;
    stream.literals(randomBytes(literals, 17));
    return stream;
}

TEST(QuenzaDecoderAgainstReference, WorkedExamples) {
    for (const WorkedExample& example : kWorkedExamples) {
        SCOPED_TRACE(example.name);
        expectSameAsReference(example.encoded, aroundTheLength(example.plain.size()));
    }
}

// Level 5 output of real text, long enough for reports and for the fast loop.
TEST(QuenzaDecoderAgainstReference, EncodedText) {
    std::string text;
    for (int line = 0; text.size() < 40000; ++line) {
        text += "Mississippi river, mile " + std::to_string(line * 7919 % 1000) + "; ";
        text += std::string(line % 13, 'x') + "\n";
    }
    const Bytes plain = bytesOf(text);
    expectSameAsReference(searchEncoded<quenza::ChainMatchFinder>(plain),
                          aroundTheLength(plain.size()));
}

// Every form of token, far into the output and then cut off after each of its bytes: data
// that ends inside a flag word, before a length byte, between two, before an offset byte.
TEST(QuenzaDecoderAgainstReference, DataCutOffAtEveryByte) {
    QuenzaStream stream = afterAFarStart();
    stream.match(5, 3).match(5, 300).match(40, 7).match(40, 700).match(3000, 2).match(3000, 1200);
    stream.literals(bytesOf("xyz")).match(2, 0).match(0, 9, Form::oneByte);
    const Bytes whole = stream.data();
    const size_t farStart = afterAFarStart().data().size();
    for (size_t size = farStart - 40; size <= whole.size(); ++size) {
        SCOPED_TRACE(size);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const quenza::Result walked = quenza::reference::measureDecodedLength(view(cut));
        expectSameAsReference(cut, {walked.length, stream.decodedLength()},
                              std::span(kEveryListening).first(2));
    }
}

// An offset one beyond the output, near the start and where the output just reaches the
// farthest offset; and the farthest offset when the output has exactly that many bytes. Each
// in a match of every way the loop copies one: short, two chunks, and long.
TEST(QuenzaDecoderAgainstReference, OffsetsBeyondTheOutput) {
    for (const uint32_t literals : {1u, 9u, 10u, 100u, 1534u}) {
        for (const uint32_t offset : {literals, literals + 1}) {
            for (const uint32_t length : {5u, 20u, 40u}) {
                SCOPED_TRACE(std::to_string(literals) + " literals, offset " +
                             std::to_string(offset) + ", length " + std::to_string(length));
                QuenzaStream stream;
                stream.literals(randomBytes(literals, literals)).match(length, offset);
                stream.literals(randomBytes(3000, 5));
                expectSameAsReference(stream.data(), {stream.decodedLength()});
            }
        }
    }
}

// The wide stores of the item before an offset-0 match reach into the match's range, which
// must keep the caller's bytes: every kind of item before it, with every length that changes
// how far its stores reach, and matches of offset 0 of every length up to past that reach.
TEST(QuenzaDecoderAgainstReference, OffsetZeroAfterWideStores) {
    using Before = std::function<void(QuenzaStream&, uint32_t)>;
    const std::vector<std::pair<const char*, Before>> befores = {
        {"literals", [](QuenzaStream& s, uint32_t n) { s.literals(randomBytes(n, n)); }},
        {"a far match", [](QuenzaStream& s, uint32_t n) { s.match(n, 100); }},
        {"a near match", [](QuenzaStream& s, uint32_t n) { s.match(n, 3); }},
        {"a match of period 1", [](QuenzaStream& s, uint32_t n) { s.match(n, 1); }},
        {"a long-form match", [](QuenzaStream& s, uint32_t n) { s.match(n, 40, Form::oneByte); }},
    };
    for (const auto& [kind, before] : befores) {
        for (uint32_t length = 1; length <= 40; ++length) {
            for (const uint32_t zeroLength : {1u, 2u, 7u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 64u}) {
              for (const size_t start : {100u, 1536u, 2048u}) {
                SCOPED_TRACE(std::string(kind) + " of " + std::to_string(length) +
                             ", then offset 0 for " + std::to_string(zeroLength) + " after " +
                             std::to_string(start));
                QuenzaStream stream = afterAFarStart(start);
                before(stream, length);
                // Enough after it for the fast loop to take the group.
                stream.match(zeroLength, 0)
                    .match(6, static_cast<uint32_t>(std::min<size_t>(start, 500)))
                    .literals(randomBytes(1200, 3));
                expectSameAsReference(stream.data(), {stream.decodedLength()},
                                      std::span(kEveryListening).first(1));
              }
            }
        }
    }
}

// The last match ends one byte past E: it is cut there, also far into the output.
TEST(QuenzaDecoderAgainstReference, ALastMatchCutToTheExpectedLength) {
    for (const uint32_t length : {1u, 2u, 3u, 14u, 15u, 16u, 17u, 31u, 32u, 33u, 255u, 256u,
                                  1000u, 65535u}) {
        for (const uint32_t offset : {0u, 1u, 3u, 16u, 100u, 1535u}) {
            for (const bool farIn : {false, true}) {
                SCOPED_TRACE(std::to_string(length) + " at offset " + std::to_string(offset) +
                             (farIn ? ", far in" : ""));
                QuenzaStream stream = farIn ? afterAFarStart() : QuenzaStream();
                if (!farIn) stream.literals(randomBytes(std::max(offset, 1u), 2));  // just enough
                stream.match(length, offset);
                const uint64_t n = stream.decodedLength();
                expectSameAsReference(stream.data(), {n, n - 1, n - 2, n + 1},
                                      std::span(kEveryListening).first(2));
            }
        }
    }
}

// Items of every kind, drawn at random, mostly well formed.
void appendRandomItems(QuenzaStream& stream, size_t count, std::mt19937& random) {
    const auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (size_t i = 0; i < count; ++i) {
        const uint64_t reach = std::min<uint64_t>(stream.decodedLength(), 1535);
        const uint32_t farOffset = reach > 0 ? 1 + below(static_cast<uint32_t>(reach)) : 0;
        const uint32_t kind = below(100);
        if (kind < 30) {
            stream.literals(randomBytes(1 + below(40), static_cast<uint32_t>(random())));
        } else if (kind < 70) {
            stream.match(1 + below(14), farOffset);
        } else if (kind < 80) {
            stream.match(1 + below(14), std::min<uint32_t>(farOffset, 1 + below(15)));
        } else if (kind < 92) {
            stream.match(15 + below(60), farOffset);
        } else if (kind < 95) {
            stream.match(below(2000), farOffset, Form::twoBytes);
        } else if (kind < 97) {
            stream.match(1 + below(14), std::min<uint32_t>(farOffset, 1 + below(10)),
                         Form::oneByte, OffsetForm::offsetByte);
        } else if (kind < 99) {
            stream.match(below(40), 0, Form::oneByte);
        } else if (reach < 1535) {
            stream.match(5, static_cast<uint32_t>(reach) + 1);  // beyond the output
        }
    }
}

// Where the data ends and where E ends fall at every place relative to the last groups and to
// the fast loop's limits, which lie a group's size before either end.
TEST(QuenzaDecoderAgainstReference, EndsOfDataAndOfOutputEverywhere) {
    std::mt19937 random(24);
    for (size_t items = 0; items < 260; ++items) {
        SCOPED_TRACE(std::to_string(items) + " items");
        QuenzaStream stream = items % 2 == 0 ? afterAFarStart() : QuenzaStream();
        appendRandomItems(stream, items, random);
        expectSameAsReference(stream.data(), aroundTheLength(stream.decodedLength()),
                              std::span(kEveryListening).first(2));
    }
}

// Long random data: reports inside the fast loop's stretches, and cancels at them.
TEST(QuenzaDecoderAgainstReference, LongRandomData) {
    std::mt19937 random(2027);
    for (int round = 0; round < 4; ++round) {
        QuenzaStream stream = afterAFarStart();
        appendRandomItems(stream, 30000, random);
        expectSameAsReference(stream.data(), {stream.decodedLength()});
    }
}

// Every length up to past the longest any store reaches and where long copies change their
// way, then lengths up to 65535, each as one match in every form that holds it, at offsets
// around the copy widths and the farthest.
TEST(QuenzaDecoderAgainstReference, EveryMatchLength) {
    std::vector<uint32_t> lengths;
    for (uint32_t length = 0; length <= 1100; ++length) lengths.push_back(length);
    for (uint32_t length = 1101; length < 65535; length += 1531) lengths.push_back(length);
    lengths.push_back(65534);
    lengths.push_back(65535);
    for (const uint32_t offset : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 32u, 100u, 1535u}) {
        for (const Form form : {Form::shortest, Form::oneByte, Form::twoBytes}) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", length form " +
                         std::to_string(static_cast<int>(form)));
            QuenzaStream stream = afterAFarStart();
            for (const uint32_t length : lengths) {
                const bool formHoldsIt = form == Form::twoBytes ||
                                         (form == Form::oneByte && length <= 255) ||
                                         (form == Form::shortest && length >= 1 && length <= 14);
                if (formHoldsIt) stream.match(length, offset, form).literals({uint8_t(length)});
            }
            stream.literals(randomBytes(2048, 9));  // so that the fast loop takes the longest too
            expectSameAsReference(stream.data(), {stream.decodedLength()},
                                  std::span(kEveryListening).first(1));
        }
    }
}

}  // namespace
}  // namespace lumbra::test
