// The Quenza reading rules transcribed byte by byte, with no fast path: the oracle that the
// fuzz targets hold the shipped decoder to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumbra::fuzz {

struct ReferenceDecode {
    bool ok;
    std::vector<uint32_t> reports;  // progress positions before the final one
};

// Reads data item by item. Without decoding it only counts (the decoded-length walk, which
// fails on an offset beyond the count); decoding, it writes to out, which holds exactly
// expected bytes, and follows the end-of-output rules. count receives the walk's count.
inline ReferenceDecode referenceRead(const uint8_t* data, size_t size, bool decoding,
                                     uint8_t* out, size_t expected, uint64_t& count) {
    ReferenceDecode result{false, {}};
    size_t in = 0, written = 0;
    uint32_t flags = 0, mask = 0;
    uint64_t nextReport = 0;
    count = 0;
    if (!decoding && size == 0) return {true, {}};  // empty data: an empty result
    for (;;) {
        if (decoding && in >= nextReport) {
            result.reports.push_back(static_cast<uint32_t>(in));
            nextReport = in + 8192;
        }
        if (mask == 0) {
            if (size - in < 4) return result;
            flags = uint32_t(data[in]) | uint32_t(data[in + 1]) << 8 |
                    uint32_t(data[in + 2]) << 16 | uint32_t(data[in + 3]) << 24;
            in += 4;
            mask = 0x80000000u;
        }
        if (in == size) return result;
        const uint8_t first = data[in++];
        if ((flags & mask) == 0) {
            if (decoding) {
                if (written == expected) return result;
                out[written++] = first;
            }
            ++count;
        } else {
            const uint32_t lengthCode = first >> 4, offsetCode = first & 15;
            uint32_t length = lengthCode + 1, offset = offsetCode + 1;
            if (lengthCode == 14) {
                if (in == size) return result;
                length = data[in++];
            } else if (lengthCode == 15) {
                if (size - in < 2) return result;
                length = uint32_t(data[in]) | uint32_t(data[in + 1]) << 8;
                in += 2;
            }
            if (offsetCode >= 10) {
                if (in == size) return result;
                offset = (offsetCode - 10) * 256 + data[in++];
            }
            if (!decoding) {
                if (offset > count) return result;
            } else {
                const size_t room = expected - written;
                if (room + 1 == length) --length;
                if (room < length || offset > written) return result;
                for (uint32_t k = 0; k < length; ++k) out[written + k] = out[written + k - offset];
                written += length;
            }
            count += length;
            if (count > UINT32_MAX) return result;
        }
        mask >>= 1;
        if (in == size || (decoding && written == expected)) break;
    }
    result.ok = in == size && (!decoding || written == expected);
    return result;
}

}  // namespace lumbra::fuzz
