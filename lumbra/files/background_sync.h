// Syncing a file system on a thread of its own while files are still being written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace lumbra::cli {

// A sync that must finish before files get their names waits for every byte still in memory;
// started early, on its own thread, the disk works while the program goes on decoding and
// writing, and the final sync finds little left to do. These syncs promise nothing: the final
// one alone makes the files durable. Each time `bytes` more were written it starts another
// sync of the file system that holds the folder.
class BackgroundSync {
public:
    BackgroundSync(std::u16string folder, uint64_t bytes);
    ~BackgroundSync();  // waits for a sync under way

    BackgroundSync(const BackgroundSync&) = delete;
    BackgroundSync& operator=(const BackgroundSync&) = delete;

    // bytes were written to files on that file system.
    void written(uint64_t bytes);

private:
    void run();

    const std::u16string folder_;
    const uint64_t step_;
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t unsynced_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace lumbra::cli
