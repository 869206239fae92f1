// Prepares the entries of a build on a pool of threads, ahead of the thread that records them,
// and hands them over in list order. At most `threads` entries are prepared or waiting at any
// time, so that the memory in flight stays near threads x (largest source + its encoded
// capacity) on top of the stored bytes that the packer keeps anyway.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "tool/EntryPreparation.h"

namespace brimforge {

// The number of preparing threads for a BuildThreads setting: 0 means one per core.
uint32_t BuildThreadCount(int32_t setting);

class PreparationPool {
public:
    // With threads of 1 or less, or when no thread can be started, every entry is prepared on
    // the calling thread inside Take, just before it is recorded.
    PreparationPool(const LumbraManagerFunctions& manager,
                    std::span<const TBrimforgeTargetFileInfo> records, uint32_t threads);
    // Lets every thread finish the entry it holds (an entry is never abandoned midway), then
    // ends them.
    ~PreparationPool();
    PreparationPool(const PreparationPool&) = delete;
    PreparationPool& operator=(const PreparationPool&) = delete;

    // The prepared entry of records[index]; waits for it when needed. Indexes are taken in
    // order, each once, from 0.
    PreparedEntry Take(uint32_t index);

private:
    void Work();
    bool MayClaim() const;

    const LumbraManagerFunctions& manager_;
    std::span<const TBrimforgeTargetFileInfo> records_;
    EntryPreparer callingThreadPreparer_;

    std::mutex mutex_;
    std::condition_variable claimable_;  // for the threads: a slot of the window came free
    std::condition_variable prepared_;   // for the taker: an entry came in
    // Entry i waits in slots_[i % slots_.size()]; one slot per thread is the window.
    std::vector<std::optional<PreparedEntry>> slots_;
    uint32_t nextToClaim_ = 0;
    uint32_t nextToTake_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace brimforge
