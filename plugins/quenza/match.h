// The result of a match search at one position.
#pragma once

#include <cstdint>

namespace lumbra::quenza {

struct Match {
    uint32_t length;  // below kMinMatchLength: no usable match, the byte goes out as a literal
    uint32_t offset;  // 1 to kMaxOffset
    friend bool operator==(const Match&, const Match&) = default;
};

}  // namespace lumbra::quenza
