/*
 * Commits whole pages for the block plus one more, bars access to that last page and places the
 * block flush against it; the destructor releases the entire mapping.
 */
#include <windows.h>

#include <stdexcept>

#include "tests/support/guarded_block.h"

namespace lumbra::test {

GuardedBlock::GuardedBlock(size_t size) : size_(size) {
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    const size_t dataPages = (size + page - 1) / page;
    mappingSize_ = (dataPages + 1) * page;
    mapping_ = static_cast<std::byte*>(
        ::VirtualAlloc(nullptr, mappingSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (mapping_ == nullptr) throw std::runtime_error("no memory for a guarded block");
    DWORD previous = 0;
    // The destructor does not run when a constructor throws, so the mapping is released here.
    if (!::VirtualProtect(mapping_ + dataPages * page, page, PAGE_NOACCESS, &previous)) {
        ::VirtualFree(mapping_, 0, MEM_RELEASE);
        throw std::runtime_error("the guard page of a block cannot be protected");
    }
    // With 4096-byte pages, size 5000 takes two data pages and starts at 8192 - 5000 = 3192; size
    // 0 leaves only the guard page and offset 0.
    offset_ = dataPages * page - size;
}

GuardedBlock::~GuardedBlock() { ::VirtualFree(mapping_, 0, MEM_RELEASE); }

}  // namespace lumbra::test
