// Syncs answered by the test instead of the system, for the length of a scope: a disk whose
// write-back fails, without a failing disk or root.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/file_system_sync.h"

namespace lumbra::test {

class ScriptedSyncs {
public:
    // answer(n) answers the n-th sync (from 1); false is a write-back error.
    explicit ScriptedSyncs(std::function<bool(int call)> answer) : answer_(std::move(answer)) {
        platform::answerSyncsForTests([this] {
            std::lock_guard lock(mutex_);
            const bool synced = answer_(++calls_);
            called_.notify_all();
            return synced;
        });
    }
    ~ScriptedSyncs() { platform::answerSyncsForTests({}); }

    ScriptedSyncs(const ScriptedSyncs&) = delete;
    ScriptedSyncs& operator=(const ScriptedSyncs&) = delete;

    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Whether count syncs were made within a generous time (a sync on another thread).
    bool waitForCalls(int count) {
        std::unique_lock lock(mutex_);
        return called_.wait_for(lock, std::chrono::minutes(1), [&] { return calls_ >= count; });
    }

private:
    std::function<bool(int)> answer_;
    mutable std::mutex mutex_;
    std::condition_variable called_;
    int calls_ = 0;
};

}  // namespace lumbra::test
