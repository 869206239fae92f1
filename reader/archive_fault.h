// What is wrong with an archive, and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumbra::archive {

// A CRC-16 that does not match tells of bytes changed after packing; every other fault of a
// layout the packer never writes. Callers that answer with a code tell the two apart.
enum class FaultKind { layout, crc };

struct ArchiveFault {
    std::optional<uint32_t> entry;  // the entry it concerns, if any
    uint64_t offset;                // the byte of the file it concerns
    std::string message;
};

// The faults of one archive. A damaged archive can have a fault for every record; past a
// limit only the count grows, so that memory and output stay bounded.
class FaultLog {
public:
    static constexpr size_t kKeptFaults = 1000;

    void add(std::optional<uint32_t> entry, uint64_t offset, std::string message,
             FaultKind kind = FaultKind::layout);

    // The kept faults, ordered by offset (faults at one offset in the order found).
    std::vector<ArchiveFault> sorted() const;
    uint64_t total() const { return total_; }
    uint64_t crcMismatches() const { return crcMismatches_; }
    bool empty() const { return total_ == 0; }

private:
    std::vector<ArchiveFault> faults_;
    uint64_t total_ = 0;
    uint64_t crcMismatches_ = 0;
};

}  // namespace lumbra::archive
