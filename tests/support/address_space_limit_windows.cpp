/*
 * Sets no cap and returns false whatever size is asked for.
 */
#include "tests/support/address_space_limit.h"

namespace lumbra::test {

bool limitAddressSpace(uint64_t) { return false; }

}  // namespace lumbra::test
