// Which function decodes each encode type, for one reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lumbra/reader.h"

namespace lumbra::archive {

struct Decoder {
    LumbraReaderDecodeFunction function = nullptr;
    void* context = nullptr;

    explicit operator bool() const { return function != nullptr; }
    // True when stored decodes to exactly decoded.size() bytes, all written to decoded.
    bool decode(int32_t type, std::span<const std::byte> stored, std::span<std::byte> decoded) const {
        return function(context, type, stored.data(), stored.size(), decoded.data(), decoded.size()) == 0;
    }
};

// Starts with the built-in decoders of Store, Not and Quenza; a caller replaces or removes any.
class DecoderTable {
public:
    static constexpr int32_t kTypes = 256;  // an encode type is one byte of the record

    DecoderTable();

    const Decoder& of(uint8_t type) const { return decoders_[type]; }
    void set(uint8_t type, Decoder decoder) { decoders_[type] = decoder; }
    void remove(uint8_t type) { decoders_[type] = {}; }

private:
    std::array<Decoder, kTypes> decoders_{};
};

}  // namespace lumbra::archive
