// Arbitrary bytes through both encoding modes and back: the shipped match finder must write
// what the exhaustive scan writes, the output must decode to the input, and a destination of
// any capacity must either hold the same output or be refused, without a write past it.
//
// Input: one byte that picks the capacity, then the plain bytes. The same bytes also go
// through as runs (see expandedRuns), which is how the fuzzer reaches long runs of one byte
// and data that spans the window.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "plugins/quenza/decoder.h"
#include "plugins/quenza/search_encoder.h"
#include "plugins/quenza/stored_encoder.h"

namespace {

using lumbra::quenza::Outcome;
using lumbra::quenza::Result;

const lumbra::plugin::Progress kNoProgress{nullptr, 0};

size_t bound(size_t size) { return (size + 31) / 32 * 36; }

std::vector<uint8_t> encoded(std::span<const std::byte> plain, bool search, size_t capacity,
                             Result& result) {
    // Exactly the capacity, so that a write past it is caught.
    const auto buffer = std::make_unique<uint8_t[]>(capacity);
    const auto destination = std::as_writable_bytes(std::span(buffer.get(), capacity));
    result = search ? lumbra::quenza::encodeSearch<lumbra::quenza::ChainMatchFinder>(
                          plain, destination, kNoProgress)
                    : lumbra::quenza::encodeStored(plain, destination, kNoProgress);
    if (!result.ok()) return {};
    return std::vector<uint8_t>(buffer.get(), buffer.get() + result.length);
}

void expectDecodesTo(const std::vector<uint8_t>& data, std::span<const std::byte> plain) {
    const auto source = std::as_bytes(std::span(data));
    const Result length = lumbra::quenza::measureDecodedLength(source);
    if (!length.ok() || length.length != plain.size()) std::abort();
    std::vector<std::byte> back(plain.size());
    if (lumbra::quenza::decode(source, back, kNoProgress) != Outcome::done) std::abort();
    if (!std::equal(back.begin(), back.end(), plain.begin())) std::abort();
}

std::vector<uint8_t> exhaustiveOutput(std::span<const std::byte> plain) {
    std::vector<uint8_t> out(bound(plain.size()));
    const Result result = lumbra::quenza::encodeSearch<lumbra::quenza::ExhaustiveMatchFinder>(
        plain, std::as_writable_bytes(std::span(out)), kNoProgress);
    if (!result.ok()) std::abort();
    out.resize(result.length);
    return out;
}

// The bytes read as pairs of a count and a value, each value repeated 1 to 64 times, up to
// 8 KiB.
std::vector<uint8_t> expandedRuns(std::span<const uint8_t> bytes) {
    constexpr size_t kMaxSize = 8 << 10;
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < bytes.size() && out.size() < kMaxSize; i += 2) {
        out.insert(out.end(), std::min<size_t>(bytes[i] % 64 + 1, kMaxSize - out.size()),
                   bytes[i + 1]);
    }
    return out;
}

void checkBothModes(std::span<const std::byte> plain, uint8_t capacityPick) {
    for (const bool search : {false, true}) {
        if (search && plain.size() < 3) continue;  // the plug-in stores sources of 1 or 2 bytes
        Result full{};
        const std::vector<uint8_t> output = encoded(plain, search, bound(plain.size()), full);
        if (!full.ok()) std::abort();
        expectDecodesTo(output, plain);
        if (search && exhaustiveOutput(plain) != output) std::abort();

        const size_t capacity = output.size() * capacityPick / 255 + capacityPick % 3;
        Result limited{};
        const std::vector<uint8_t> limitedOutput = encoded(plain, search, capacity, limited);
        if (limited.ok() != (capacity >= output.size())) std::abort();
        if (limited.ok() && limitedOutput != output) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 2) return 0;
    const uint8_t capacityPick = input[0];
    const std::span plain(input + 1, size - 1);
    checkBothModes(std::as_bytes(plain), capacityPick);
    const std::vector<uint8_t> runs = expandedRuns(plain);
    // A copy of exactly the runs' size, so that any read past them is caught.
    const auto exact = std::make_unique<uint8_t[]>(runs.size());
    std::copy(runs.begin(), runs.end(), exact.get());
    if (!runs.empty()) checkBothModes(std::as_bytes(std::span(exact.get(), runs.size())), capacityPick);
    return 0;
}
