// A fuzz input read from its front, one choice after another, so that a seed reads in the
// order of what it describes. Past its end every read gives zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumbra::fuzz {

class FuzzInput {
public:
    explicit FuzzInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool empty() const { return bytes_.empty(); }
    size_t size() const { return bytes_.size(); }

    uint8_t byte() {
        if (bytes_.empty()) return 0;
        const uint8_t value = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return value;
    }

    // Little-endian, as the archive stores its numbers.
    uint64_t number(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= uint64_t{byte()} << (8 * i);
        return value;
    }

    // Up to count bytes, fewer at the end of the input.
    std::span<const uint8_t> take(size_t count) {
        const auto taken = bytes_.first(count < bytes_.size() ? count : bytes_.size());
        bytes_ = bytes_.subspan(taken.size());
        return taken;
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace lumbra::fuzz
