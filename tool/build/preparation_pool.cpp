#include "tool/build/preparation_pool.h"

#include <algorithm>
#include <system_error>

namespace brimforge {

uint32_t BuildThreadCount(int32_t setting) {
    if (setting > 0) return static_cast<uint32_t>(setting);
    // hardware_concurrency is 0 when the system does not say.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

PreparationPool::PreparationPool(const LumbraManagerFunctions& manager,
                                 std::span<const TBrimforgeTargetFileInfo> records,
                                 uint32_t threads)
    : manager_(manager), records_(records), callingThreadPreparer_(manager) {
    // More threads than entries would only wait.
    const size_t count = std::min<size_t>(threads, records.size());
    if (count <= 1) return;
    slots_.resize(records.size());
    threads_.reserve(count);
    try {
        for (size_t i = 0; i < count; ++i) threads_.emplace_back(&PreparationPool::Work, this);
    } catch (const std::system_error&) {
        // The threads started carry the build; with none, the calling thread does.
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
    while (!stopping_ && nextToClaim_ < records_.size()) {
        const uint32_t index = nextToClaim_++;
        lock.unlock();
        PreparedEntry entry = preparer.Prepare(records_[index]);
        lock.lock();
        slots_[index] = std::move(entry);
        prepared_.notify_one();
    }
}

PreparedEntry PreparationPool::Take(uint32_t index) {
    if (threads_.empty()) return callingThreadPreparer_.Prepare(records_[index]);
    std::unique_lock lock(mutex_);
    std::optional<PreparedEntry>& slot = slots_[index];
    prepared_.wait(lock, [&slot] { return slot.has_value(); });
    PreparedEntry entry = std::move(*slot);
    slot.reset();
    return entry;
}

}  // namespace brimforge
