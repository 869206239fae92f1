// The decoders the reader carries, from the same sources as the Store, Not and Quenza plug-ins.
// Each has the public decode function's shape and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumbra::archive {

int decodeStore(void* context, int32_t type, const void* stored, size_t storedSize,
                void* decoded, size_t decodedSize);
int decodeNot(void* context, int32_t type, const void* stored, size_t storedSize,
              void* decoded, size_t decodedSize);
int decodeQuenza(void* context, int32_t type, const void* stored, size_t storedSize,
                 void* decoded, size_t decodedSize);

}  // namespace lumbra::archive
