// Arbitrary bytes as Quenza data: the decoded-length walk and the decoder must agree with the
// byte-by-byte reference on the outcome, the count, every destination byte (also on failure)
// and the progress reports, and never touch memory outside the source and the destination.
//
// Input: one byte of mode, two bytes of expected length, then the data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "fuzz/plugins/quenza/quenza_reference_decoder.h"
#include "plugins/quenza/decoder.h"

namespace {

std::vector<uint32_t> reports;

int32_t LUMBRA_CALL record(uintptr_t, uint32_t position, uint32_t) {
    reports.push_back(position);
    return 1;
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

    uint64_t referenceCount = 0;
    const bool walks = lumbra::fuzz::referenceRead(data.get(), dataSize, false, nullptr, 0,
                                                   referenceCount)
                           .ok;
    const lumbra::quenza::Result length = lumbra::quenza::measureDecodedLength(source);
    if (length.ok() != walks || length.length != referenceCount) std::abort();

    // The expected length: the walk's count (valid data decodes), one less (the shortening of
    // a last match), or the two bytes given.
    size_t expected = size_t(input[1]) | size_t(input[2]) << 8;
    if (walks && (mode & 6) == 2) expected = referenceCount;
    if (walks && (mode & 6) == 4 && referenceCount > 0) expected = referenceCount - 1;
    if (expected > (1u << 20)) return 0;

    const auto actual = std::make_unique<uint8_t[]>(expected);
    std::vector<uint8_t> reference(expected);
    for (size_t i = 0; i < expected; ++i) actual[i] = reference[i] = uint8_t(i * 7 + mode);
    const bool withProgress = (mode & 1) != 0;
    reports.clear();
    const lumbra::quenza::Outcome outcome = lumbra::quenza::decode(
        source, std::as_writable_bytes(std::span(actual.get(), expected)),
        withProgress ? lumbra::plugin::Progress(&record, 0) : lumbra::plugin::Progress(nullptr, 0));
    const lumbra::fuzz::ReferenceDecode oracle =
        lumbra::fuzz::referenceRead(data.get(), dataSize, true, reference.data(), expected,
                                    referenceCount);

    if ((outcome == lumbra::quenza::Outcome::done) != oracle.ok) std::abort();
    if (std::memcmp(actual.get(), reference.data(), expected) != 0) std::abort();
    if (withProgress && reports != oracle.reports) std::abort();
    return 0;
}
