/*
 * Lowers the soft and hard address-space limits together; without privileges, a hard limit cannot
 * be raised again.
 */
#include <sys/resource.h>

#include "tests/support/address_space_limit.h"

namespace lumbra::test {

bool limitAddressSpace(uint64_t bytes) {
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace lumbra::test
