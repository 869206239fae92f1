/*
 * Puts the byte mask and the Quenza decoder behind one signature, so that the reader can call them
 * through the same function pointer, and reduces their outcomes to 0 or 1. Store and Not share one
 * routine and differ only in the mask they pass. A separate size check works from the stored bytes
 * alone.
 */
#include "reader/builtin_decoders.h"

#include <span>

#include "plugins/bytewise/byte_mask.h"
#include "plugins/quenza/decoder.h"

namespace lumbra::archive {
namespace {

constexpr int kDecoded = 0;
constexpr int kNotDecoded = 1;

// The bytewise codecs keep the length: a record whose sizes differ does not decode.
int applyMask(const void* stored, size_t storedSize, void* decoded, size_t decodedSize,
              std::byte mask) {
    // applyByteMask is handed no output size, so unequal sizes must stop here or it could write
    // past the end of decoded.
    if (storedSize != decodedSize) return kNotDecoded;
    bytewise::applyByteMask({static_cast<const std::byte*>(stored), storedSize},
                            static_cast<std::byte*>(decoded), mask);
    return kDecoded;
}

}  // namespace

int decodeStore(void*, int32_t, const void* stored, size_t storedSize, void* decoded,
                size_t decodedSize) {
    return applyMask(stored, storedSize, decoded, decodedSize, std::byte{0x00});
}

int decodeNot(void*, int32_t, const void* stored, size_t storedSize, void* decoded,
              size_t decodedSize) {
    return applyMask(stored, storedSize, decoded, decodedSize, std::byte{0xFF});
}

int decodeQuenza(void*, int32_t, const void* stored, size_t storedSize, void* decoded,
                 size_t decodedSize) {
    const quenza::Outcome outcome =
        quenza::decode({static_cast<const std::byte*>(stored), storedSize},
                       {static_cast<std::byte*>(decoded), decodedSize}, plugin::Progress(nullptr, 0));
    return outcome == quenza::Outcome::done ? kDecoded : kNotDecoded;
}

bool mayDecodeTo(LumbraReaderDecodeFunction decoder, std::span<const std::byte> stored,
                 uint64_t decodedSize) {
    // Decoders are told apart by address, so a caller's own function gets true whatever type it
    // serves.
    if (decoder == decodeStore || decoder == decodeNot) return stored.size() == decodedSize;
    if (decoder == decodeQuenza) {
        // Stored bytes whose length cannot be measured are refused too.
        const quenza::Result measured = quenza::measureDecodedLength(stored);
        return measured.ok() && measured.length == decodedSize;
    }
    return true;
}

}  // namespace lumbra::archive
