#include <sys/mman.h>

#include "platform/large_pages.h"

namespace lumbra::platform {

void preferLargePages(void* block, size_t size) {
    // Refused where the kernel has no transparent huge pages: small pages then, as without it.
    ::madvise(block, size, MADV_HUGEPAGE);
}

}  // namespace lumbra::platform
