// The part of FileSystemSync that every system shares; the sync calls live in linux/ and
// windows/.
#include "platform/file_system_sync.h"

#include <mutex>
#include <optional>

namespace lumbra::platform {
namespace {

std::mutex answerMutex;
std::function<bool()> testAnswer;

// The stand-in's answer, or nothing when the system answers.
std::optional<bool> answerForTests() {
    std::lock_guard lock(answerMutex);
    if (!testAnswer) return std::nullopt;
    return testAnswer();
}

}  // namespace

void answerSyncsForTests(std::function<bool()> answer) {
    std::lock_guard lock(answerMutex);
    testAnswer = std::move(answer);
}

bool FileSystemSync::sync() {
    const std::optional<bool> answer = answerForTests();
    const bool synced = answer ? *answer : systemSync();
    if (!synced) failed_ = true;
    return !failed_;
}

}  // namespace lumbra::platform
