// InvertEncode: the Not codec, every byte inverted, encode type 3.
#pragma once

#include <cstdint>

#include "lumbra/plugin.h"

namespace lumbra::plugin::bytewise {

inline constexpr uint8_t kByteMask = 0xFF;
inline constexpr LBMP_EncodePair kEncodePairs[] = {{LB_ENCODE_NOT, 0}};
inline constexpr int32_t kDecodeTypes[] = {LB_ENCODE_NOT};
inline constexpr uint32_t kStableFlag = 1;

}  // namespace lumbra::plugin::bytewise
