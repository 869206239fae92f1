#include "tool/build/preparation_pool.h"

#include <algorithm>
#include <system_error>

#include "edit/claimed_work.h"

namespace brimforge {

uint32_t BuildThreadCount(int32_t setting) {
    return lumbra::edit::threadsFor(setting > 0 ? static_cast<unsigned>(setting) : 0);
}

PreparationPool::PreparationPool(const LumbraManagerFunctions& manager,
                                 std::span<const TBrimforgeTargetFileInfo> records,
                                 uint32_t threads)
    : manager_(manager), records_(records), callingThreadPreparer_(manager) {
    slots_.resize(records.size());
    // The calling thread prepares entries too while it waits, so it counts as one of them;
    // more threads than entries would only wait.
    const size_t helpers = std::min<size_t>(threads, records.size());
    if (helpers <= 1) return;
    threads_.reserve(helpers - 1);
    try {
        for (size_t i = 1; i < helpers; ++i) threads_.emplace_back(&PreparationPool::Work, this);
    } catch (const std::system_error&) {
        // The threads started carry the build with the calling thread.
    }
}

PreparationPool::~PreparationPool() {
    Stop();
    for (std::thread& thread : threads_) thread.join();
}

void PreparationPool::Stop() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
}

void PreparationPool::Work() {
    EntryPreparer preparer(manager_);
    std::unique_lock lock(mutex_);
    while (!stopping_ && nextToClaim_ < records_.size()) PrepareNext(preparer, lock);
}

PreparedEntry PreparationPool::Take(uint32_t index) {
    std::unique_lock lock(mutex_);
    std::optional<PreparedEntry>& slot = slots_[index];
    while (!slot) {
        if (nextToClaim_ < records_.size()) {
            PrepareNext(callingThreadPreparer_, lock);
        } else {
            awaited_ = index;
            prepared_.wait(lock);
        }
    }
    awaited_ = kNoneAwaited;
    PreparedEntry entry = std::move(*slot);
    slot.reset();
    return entry;
}

void PreparationPool::PrepareNext(EntryPreparer& preparer, std::unique_lock<std::mutex>& lock) {
    const uint32_t index = nextToClaim_++;
    lock.unlock();
    PreparedEntry entry = preparer.Prepare(records_[index]);
    lock.lock();
    slots_[index] = std::move(entry);
    if (index == awaited_) prepared_.notify_one();
}

}  // namespace brimforge
