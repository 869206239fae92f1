/*
 * Counts written bytes under a mutex and lets a thread sync the folder's file system whenever the
 * count reaches the step. The mutex is released during the sync, so writers do not wait for the
 * disk.
 */
#include "lumbra/files/background_sync.h"

#include "platform/replacing_file.h"

namespace lumbra::cli {

BackgroundSync::BackgroundSync(std::u16string folder, uint64_t bytes)
    : folder_(std::move(folder)), step_(bytes), thread_([this] { run(); }) {}

BackgroundSync::~BackgroundSync() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundSync::written(uint64_t bytes) {
    bool due = false;
    {
        std::lock_guard lock(mutex_);
        unsynced_ += bytes;
        due = unsynced_ >= step_;
    }
    if (due) wake_.notify_one();
}

void BackgroundSync::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || unsynced_ >= step_; });
        // Stopping wins over a sync that is due; the bytes left are not synced here.
        if (stopping_) return;
        // Reset before unlocking, so that bytes reported during the sync count towards the next
        // one.
        unsynced_ = 0;
        lock.unlock();
        // A failure here changes nothing: the sync before the names are given reports it.
        platform::syncFileSystem(folder_);
        lock.lock();
    }
}

}  // namespace lumbra::cli
