#include "edit/entry_buffer.h"

namespace lumbra::edit {

std::optional<EntryBuffer> EntryBuffer::Allocate(size_t size) {
    if (size == 0) return EntryBuffer();
    // Not zero-filled: every byte is written before it is read.
    auto* memory = static_cast<std::byte*>(std::malloc(size));
    if (memory == nullptr) return std::nullopt;
    return EntryBuffer(memory, size);
}

void EntryBuffer::ShrinkTo(size_t size) {
    if (size >= size_) return;
    if (size == 0) {
        memory_.reset();
        size_ = 0;
        return;
    }
    // Shrinking realloc keeps the block in place on the allocators we ship with, returning
    // the tail; should it fail, the larger block stays valid and is kept.
    if (auto* smaller = static_cast<std::byte*>(std::realloc(memory_.get(), size))) {
        (void)memory_.release();
        memory_.reset(smaller);
        size_ = size;
    }
}

}  // namespace lumbra::edit
