// Prepares the entries of a build on a pool of threads, ahead of the thread that records them,
// and hands them over in list order. The threads run as far ahead as there are entries: one
// slow entry at the head must not leave the others idle. The recording thread is one of the
// pool: while the entry it needs is not ready it prepares the next one itself, so that a
// build keeps exactly as many threads busy as it was given, instead of waking an extra one
// for every entry. The memory this takes beyond the stored bytes, which the packer keeps
// anyway, is one source buffer and one encode buffer per preparing thread: threads x
// (largest source + its encoded capacity).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "tool/build/entry_preparation.h"

namespace brimforge {

// The number of preparing threads for a BuildThreads setting: 0 means one per core.
uint32_t BuildThreadCount(int32_t setting);

class PreparationPool {
public:
    // Starts threads - 1 threads beside the calling one. With threads of 1 or less, or when
    // no thread can be started, every entry is prepared on the calling thread inside Take,
    // just before it is recorded.
    PreparationPool(const LumbraManagerFunctions& manager,
                    std::span<const TBrimforgeTargetFileInfo> records, uint32_t threads);
    // Lets every thread finish the entry it holds (an entry is never abandoned midway), then
    // ends them.
    ~PreparationPool();
    PreparationPool(const PreparationPool&) = delete;
    PreparationPool& operator=(const PreparationPool&) = delete;

    // The prepared entry of records[index]. Until it is ready, prepares entries not yet
    // claimed, then waits. Indexes are taken in order, each once, from 0.
    PreparedEntry Take(uint32_t index);

    // No entry is started any more; those under way are finished. For a build that has
    // failed, before its message waits for the user; Take is not called after it.
    void Stop();

private:
    void Work();
    // Claims the next entry, prepares it unlocked and leaves it in its slot.
    void PrepareNext(EntryPreparer& preparer, std::unique_lock<std::mutex>& lock);

    static constexpr uint32_t kNoneAwaited = UINT32_MAX;

    const LumbraManagerFunctions& manager_;
    std::span<const TBrimforgeTargetFileInfo> records_;
    EntryPreparer callingThreadPreparer_;

    std::mutex mutex_;
    std::condition_variable prepared_;  // for the taker: the entry it awaits came in
    // Entry i waits in slots_[i] from the moment it is prepared until it is taken.
    std::vector<std::optional<PreparedEntry>> slots_;
    uint32_t nextToClaim_ = 0;
    uint32_t awaited_ = kNoneAwaited;  // the entry the taker sleeps for
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace brimforge
