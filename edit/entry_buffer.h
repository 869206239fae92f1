// A block of bytes for one archive entry (or the source file being read) that can be shrunk
// in place once its final length is known, so that a build keeps no slack per entry.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

namespace lumbra::edit {

class EntryBuffer {
public:
    // nullopt when the memory cannot be had. A size of 0 holds no memory (data() is null).
    static std::optional<EntryBuffer> Allocate(size_t size);

    EntryBuffer() = default;

    std::byte* data() const { return memory_.get(); }
    size_t size() const { return size_; }
    std::span<std::byte> bytes() const { return {memory_.get(), size_}; }

    // Keeps the first `size` bytes (at most size()) and gives the rest back to the system. The
    // bytes kept are unchanged, though they may move.
    void ShrinkTo(size_t size);

private:
    struct Free {
        void operator()(std::byte* memory) const { std::free(memory); }
    };
    EntryBuffer(std::byte* memory, size_t size) : memory_(memory), size_(size) {}

    std::unique_ptr<std::byte, Free> memory_;
    size_t size_ = 0;
};

}  // namespace lumbra::edit
