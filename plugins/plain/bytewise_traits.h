// PlainEncode: the Store codec, a plain copy of encode type 0.
#pragma once

#include <cstdint>

#include "lumbra/plugin.h"

namespace lumbra::plugin::bytewise {

inline constexpr uint8_t kByteMask = 0x00;
inline constexpr LBMP_EncodePair kEncodePairs[] = {{LB_ENCODE_STORE, 0}};
inline constexpr int32_t kDecodeTypes[] = {LB_ENCODE_STORE};
inline constexpr uint32_t kStableFlag = 1;

}  // namespace lumbra::plugin::bytewise
