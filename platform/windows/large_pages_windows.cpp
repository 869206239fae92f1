#include "platform/large_pages.h"

namespace lumbra::platform {

// Windows gives large pages only to a process that holds the lock-pages privilege and asks
// for them when it reserves the memory; a hint afterwards does not exist.
void preferLargePages(void*, size_t) {}

}  // namespace lumbra::platform
