// Arbitrary bytes as Quenza data: the decoded-length walk and every path of the decoder must
// agree with the byte-by-byte reference on the outcome, the count, every destination byte
// (also on failure, after a cancel, and where a match of offset 0 keeps the caller's bytes)
// and the progress reports, and never touch memory outside the source and the destination.
//
// Input: one byte of mode, two bytes of expected length, then the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "plugins/quenza/decoder.h"
#include "plugins/quenza/reference_decoder.h"
#include "tests/support/progress_recorder.h"

namespace {

using lumbra::quenza::DecodePath;
using lumbra::quenza::Outcome;
using lumbra::test::ProgressRecorder;

struct Run {
    Outcome outcome;
    std::vector<uint8_t> destination;
    std::vector<std::pair<uint32_t, uint32_t>> reports;
};

// The destination holds a pattern that no decoded byte repeats everywhere, so that a byte
// that should have been kept and was not shows.
template <class Decode>
Run run(Decode decode, std::span<const std::byte> source, size_t expected, uint8_t mode) {
    // Exactly the expected size, so that any write past it is caught.
    const auto destination = std::make_unique<uint8_t[]>(expected);
    for (size_t i = 0; i < expected; ++i) destination[i] = uint8_t(i * 7 + mode);
    ProgressRecorder recorder;
    recorder.stopAt = (mode & 0x18) == 0x08 ? 0 : (mode & 0x18) == 0x10 ? 1 : -1;
    const bool withProgress = (mode & 1) != 0;
    const Outcome outcome = decode(
        source, std::as_writable_bytes(std::span(destination.get(), expected)),
        withProgress ? lumbra::plugin::Progress(&ProgressRecorder::callback, recorder.data())
                     : lumbra::plugin::Progress(nullptr, 0));
    return {outcome, std::vector<uint8_t>(destination.get(), destination.get() + expected),
            recorder.reports};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 3) return 0;
    const uint8_t mode = input[0];
    const size_t dataSize = size - 3;
    // A copy of exactly the data's size, so that any read past it is caught.
    const auto data = std::make_unique<uint8_t[]>(dataSize);
    std::memcpy(data.get(), input + 3, dataSize);
    const auto source = std::as_bytes(std::span(data.get(), dataSize));

    const lumbra::quenza::Result walk = lumbra::quenza::reference::measureDecodedLength(source);
    const lumbra::quenza::Result length = lumbra::quenza::measureDecodedLength(source);
    if (length.outcome != walk.outcome || length.length != walk.length) std::abort();

    // The expected length: the walk's count (valid data decodes), one less (the shortening of
    // a last match), or the two bytes given.
    size_t expected = size_t(input[1]) | size_t(input[2]) << 8;
    if (walk.ok() && (mode & 6) == 2) expected = walk.length;
    if (walk.ok() && (mode & 6) == 4 && walk.length > 0) expected = walk.length - 1;
    if (expected > (1u << 20)) return 0;

    const Run oracle = run(lumbra::quenza::reference::decode, source, expected, mode);
    for (const DecodePath path : {DecodePath::portable, DecodePath::shuffled}) {
        if (!lumbra::quenza::isAvailable(path)) continue;
        const Run actual = run(
            [path](auto from, auto to, const auto& progress) {
                return lumbra::quenza::decode(from, to, progress, path);
            },
            source, expected, mode);
        if (actual.outcome != oracle.outcome || actual.destination != oracle.destination ||
            actual.reports != oracle.reports) {
            std::abort();
        }
    }
    return 0;
}
