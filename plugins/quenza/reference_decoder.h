// The reading rules of Quenza data transcribed item by item and byte by byte, with no fast path
// and no wide copy: the oracle that the tests and the fuzz targets hold measureDecodedLength()
// and decode() to, with the same interface. Nothing ships it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/common/codec.h"
#include "plugins/quenza/quenza_format.h"
#include "plugins/quenza/quenza_result.h"

namespace lumbra::quenza::reference {

namespace detail {

// Walks the data; with a destination it decodes into it under the end-of-output rules,
// without one it only counts (and fails on an offset beyond the count).
inline Result read(std::span<const std::byte> source, std::span<std::byte>* destination,
                   const plugin::Progress& progress) {
    const auto byteAt = [&](size_t i) { return std::to_integer<uint32_t>(source[i]); };
    const size_t size = source.size();
    const size_t expected = destination ? destination->size() : 0;
    size_t in = 0, written = 0;
    uint64_t count = 0, nextReport = progress.enabled() && destination ? 0 : UINT64_MAX;
    uint32_t flags = 0, mask = 0;
    const auto bad = [&] { return Result{Outcome::badData, static_cast<uint32_t>(count)}; };
    if (size == 0) return {destination && expected != 0 ? Outcome::badData : Outcome::done, 0};
    for (;;) {
        if (in >= nextReport) {
            if (!progress.report(static_cast<uint32_t>(in), static_cast<uint32_t>(size))) {
                return {Outcome::cancelled, static_cast<uint32_t>(count)};
            }
            nextReport = in + kProgressInterval;
        }
        if (mask == 0) {
            if (size - in < 4) return bad();
            flags = byteAt(in) | byteAt(in + 1) << 8 | byteAt(in + 2) << 16 | byteAt(in + 3) << 24;
            in += 4;
            mask = 0x80000000u;
        }
        if (in == size) return bad();
        const uint32_t first = byteAt(in++);
        uint32_t length = 1;
        if ((flags & mask) == 0) {
            if (destination) {
                if (written == expected) return bad();
                (*destination)[written++] = std::byte(first);
            }
        } else {
            const uint32_t lengthCode = first >> 4, offsetCode = first & 15;
            uint32_t offset = offsetCode + 1;
            length = lengthCode + 1;
            if (lengthCode == 14) {
                if (in == size) return bad();
                length = byteAt(in++);
            } else if (lengthCode == 15) {
                if (size - in < 2) return bad();
                length = byteAt(in) | byteAt(in + 1) << 8;
                in += 2;
            }
            if (offsetCode >= 10) {
                if (in == size) return bad();
                offset = (offsetCode - 10) * 256 + byteAt(in++);
            }
            if (destination) {
                const size_t room = expected - written;
                if (room + 1 == length) --length;
                if (room < length || offset > written) return bad();
                std::byte* out = destination->data() + written;
                for (uint32_t k = 0; k < length; ++k) out[k] = *(out + k - offset);
                written += length;
            } else if (offset > count) {
                return bad();
            }
        }
        if (count + length > UINT32_MAX) return bad();
        count += length;
        mask >>= 1;
        if (in == size || (destination && written == expected)) break;
    }
    const bool complete = in == size && (!destination || written == expected);
    return {complete ? Outcome::done : Outcome::badData, static_cast<uint32_t>(count)};
}

}  // namespace detail

inline Result measureDecodedLength(std::span<const std::byte> source) {
    return detail::read(source, nullptr, plugin::Progress(nullptr, 0));
}

// The final report (source length, source length) is the caller's, as for decode().
inline Outcome decode(std::span<const std::byte> source, std::span<std::byte> destination,
                      const plugin::Progress& progress) {
    return detail::read(source, &destination, progress).outcome;
}

}  // namespace lumbra::quenza::reference
