#include "edit/claimed_work.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace lumbra::edit {

unsigned threadsFor(unsigned wanted) {
    if (wanted != 0) return wanted;
    return platform::usableProcessors();
}

bool doClaimedWork(size_t count, unsigned threads, const std::function<bool(size_t)>& piece,
                   const std::function<void()>& onCallingThread) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](bool callingThread) {
        while (!failed.load(std::memory_order_relaxed)) {
            const size_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= count) return;
            if (!piece(index)) failed.store(true, std::memory_order_relaxed);
            if (callingThread && onCallingThread) onCallingThread();
        }
    };
    {
        std::vector<std::jthread> helpers;
        const size_t wanted = std::min<size_t>(threadsFor(threads), count);
        try {
            for (size_t i = 1; i < wanted; ++i) helpers.emplace_back([&] { work(false); });
        } catch (const std::system_error&) {
            // The threads that started carry the work with this one.
        }
        work(true);
    }
    return !failed.load();
}

}  // namespace lumbra::edit
