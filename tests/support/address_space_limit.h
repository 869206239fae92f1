// Caps the address space of the calling process, so that a test can make a large allocation
// fail the way it fails in a 32-bit process. Meant for a child process (a death test): the cap
// cannot be lifted again by an ordinary user.
#pragma once

#include <cstdint>

namespace lumbra::test {

// False where the system has no such cap.
bool limitAddressSpace(uint64_t bytes);

}  // namespace lumbra::test
