// A byte vector that leaves the bytes it grows by unset and lies on large pages when it is large.
//
// Every buffer of this type is filled by a read or a decode right after it grows, so zeroing
// it first would cost one more pass over memory. Filling fresh memory costs a page fault per
// page, which on a virtual machine weighs as much as the copy itself; large pages cut the
// faults of a large buffer by the ratio of the page sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/large_pages.h"

namespace lumbra::archive {

template <typename T>
class UninitializedAllocator : public std::allocator<T> {
public:
    using std::allocator<T>::allocator;
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };

    T* allocate(size_t count) {
        const size_t size = count * sizeof(T);
        if (size < platform::kLargePageSize) return std::allocator<T>::allocate(count);
        void* block = ::operator new(size, std::align_val_t{platform::kLargePageSize});
        platform::preferLargePages(block, size);
        return static_cast<T*>(block);
    }

    void deallocate(T* block, size_t count) {
        const size_t size = count * sizeof(T);
        if (size < platform::kLargePageSize) return std::allocator<T>::deallocate(block, count);
        ::operator delete(block, std::align_val_t{platform::kLargePageSize});
    }

    template <typename U, typename... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        if constexpr (sizeof...(Arguments) == 0) {
            ::new (static_cast<void*>(place)) U;
        } else {
            ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
        }
    }
};

using ByteBuffer = std::vector<std::byte, UninitializedAllocator<std::byte>>;

// Gives buffer size elements. A size that no vector of this build can hold throws
// std::bad_alloc, as memory that runs out does, where std::vector throws std::length_error: a
// 32-bit process meets that with any size above 2 GiB, well inside the 4 GiB an entry may have,
// and its callers answer memory that runs out.
template <typename Vector>
void resizeInMemory(Vector& buffer, uint64_t size) {
    if (size > buffer.max_size()) throw std::bad_alloc();
    buffer.resize(static_cast<size_t>(size));
}

// Gives buffer size elements for a decoder to write, each page of them written once first (the
// values stay unspecified). A decoder reads the bytes ahead of its output before it writes them,
// to keep them for matches that leave bytes as they are. On a page that nothing has written yet,
// that read maps the system's shared page of zeros, and the write after it must replace that
// mapping, which, while other threads of the process run, stops each of their processors to
// flush its address cache: a third of what checking an archive costs. Written first, a page
// takes a single fault. Every 4096 bytes reaches each page of every page size in use.
template <typename Vector>
void resizeForDecoding(Vector& buffer, uint64_t size) {
    resizeInMemory(buffer, size);
    constexpr size_t kSmallestPage = 4096;
    for (size_t at = 0; at < buffer.size(); at += kSmallestPage) buffer[at] = {};
}

}  // namespace lumbra::archive
