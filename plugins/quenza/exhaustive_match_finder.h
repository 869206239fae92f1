// The reference match finder: the plain exhaustive scan that defines the match rule. Every
// candidate offset of the window is compared byte by byte; no index, no allocation. Slow, and
// kept as the yardstick that the shipped finder is tested against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plugins/quenza/match.h"

namespace lumbra::quenza {

class ExhaustiveMatchFinder {
public:
    explicit ExhaustiveMatchFinder(std::span<const std::byte> source) : source_(source) {}

    // The longest match for the bytes at position (at least 1) among offsets 1 to
    // min(kMaxOffset, position), capped at limit (1 to the bytes left); the nearest of equally
    // long ones. May be called for any positions in any order.
    Match find(uint32_t position, uint32_t limit) const;

private:
    std::span<const std::byte> source_;
};

}  // namespace lumbra::quenza
