// The decoders the reader carries, from the same sources as the Store, Not and Quenza plug-ins.
// Each has the public decode function's shape and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "lumbra/reader.h"

namespace lumbra::archive {

int decodeStore(void* context, int32_t type, const void* stored, size_t storedSize,
                void* decoded, size_t decodedSize);
int decodeNot(void* context, int32_t type, const void* stored, size_t storedSize,
              void* decoded, size_t decodedSize);
int decodeQuenza(void* context, int32_t type, const void* stored, size_t storedSize,
                 void* decoded, size_t decodedSize);

// False when decoder is one of the above and the stored bytes cannot decode to decodedSize
// bytes, found without decoding: a caller checks this before it allocates decodedSize bytes,
// which a damaged record may put anywhere up to 4 GiB. True for any other decoder.
bool mayDecodeTo(LumbraReaderDecodeFunction decoder, std::span<const std::byte> stored,
                 uint64_t decodedSize);

}  // namespace lumbra::archive
