// What is wrong with an archive, and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumbra::archive {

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

    void add(std::optional<uint32_t> entry, uint64_t offset, std::string message);

    // The kept faults, ordered by offset (faults at one offset in the order found).
    std::vector<ArchiveFault> sorted() const;
    uint64_t total() const { return total_; }
    bool empty() const { return total_ == 0; }

private:
    std::vector<ArchiveFault> faults_;
    uint64_t total_ = 0;
};

}  // namespace lumbra::archive
