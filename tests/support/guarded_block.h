// A block of memory whose last byte is followed by a page that may be neither read nor
// written, so that a single byte read or written past its end stops the test at once, in
// every build (not only under AddressSanitizer).
#pragma once

#include <cstddef>
#include <span>

namespace lumbra::test {

class GuardedBlock {
public:
    explicit GuardedBlock(size_t size);
    ~GuardedBlock();
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    // size bytes ending right at the guard page; not null even for size 0.
    std::span<std::byte> bytes() const { return {mapping_ + offset_, size_}; }

private:
    std::byte* mapping_;
    size_t mappingSize_;
    size_t offset_;  // of the block inside the mapping
    size_t size_;
};

}  // namespace lumbra::test
