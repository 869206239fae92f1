// Asking the system to back a large block of memory with large pages.
#pragma once

#include <cstddef>

namespace lumbra::platform {

// The size of a large page, and the alignment a block needs for the system to use them.
inline constexpr size_t kLargePageSize = size_t{2} << 20;

// A hint, not a promise: a block that the program fills at once right after allocating it
// takes one page fault per large page instead of one per small page, where the system offers
// large pages on request (Linux's transparent huge pages). Nothing happens elsewhere.
void preferLargePages(void* block, size_t size);

}  // namespace lumbra::platform
