#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/guarded_block.h"

namespace lumbra::test {

GuardedBlock::GuardedBlock(size_t size) : size_(size) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t dataPages = (size + page - 1) / page;
    mappingSize_ = (dataPages + 1) * page;
    // Unreserved: a block as large as an output can be is mapped where only a few of its
    // pages are ever touched.
    void* mapping = ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) throw std::runtime_error("no memory for a guarded block");
    mapping_ = static_cast<std::byte*>(mapping);
    if (::mprotect(mapping_ + dataPages * page, page, PROT_NONE) != 0) {
        ::munmap(mapping, mappingSize_);
        throw std::runtime_error("the guard page of a block cannot be protected");
    }
    offset_ = dataPages * page - size;
}

GuardedBlock::~GuardedBlock() { ::munmap(mapping_, mappingSize_); }

}  // namespace lumbra::test
