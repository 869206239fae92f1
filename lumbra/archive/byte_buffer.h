// A byte vector that leaves the bytes it grows by unset.
//
// Every buffer of this type is filled by a read or a decode right after it grows, so zeroing
// it first would cost one more pass over memory, and for a fresh allocation a page fault per
// page before the real work touches it.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace lumbra::archive {

template <typename T>
class UninitializedAllocator : public std::allocator<T> {
public:
    using std::allocator<T>::allocator;
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };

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

}  // namespace lumbra::archive
