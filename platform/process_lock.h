// A lock that lives exactly as long as the process that holds it: the system lets go of it
// however the process ends, a SIGKILL or a crash included, and no reboot leaves it held. What
// a dead process left can so be told from what a live one is still using.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/native_file.h"

namespace lumbra::platform {

struct TakenLock;

class ProcessLock {
public:
    // Creates the lock file at path (UTF-16; nothing may be there) and holds its lock from the
    // moment the file has that name, so that no other process ever finds it unheld while this
    // one lives. nullopt when it cannot be made (the name is taken, the folder is gone).
    static std::optional<ProcessLock> create(std::u16string_view path);

    enum class Attempt {
        taken,    // no process holds it any more: it is this one's now
        held,     // a live process holds it
        missing,  // there is no such file (or no file, but a folder or a link)
        failed,   // it could not be looked at
    };
    // Takes the lock of an existing lock file, without waiting.
    static TakenLock take(std::u16string_view path);

    ProcessLock(ProcessLock&& other) noexcept;
    ProcessLock& operator=(ProcessLock&&) = delete;
    ~ProcessLock();  // lets go; the file stays

    // Removes the lock file while the lock is still held, then lets go. False when the file
    // could not be removed.
    bool removeFile();

private:
    ProcessLock(NativeFile file, NativePath path) : file_(file), path_(std::move(path)) {}
    void release();

    NativeFile file_;
    NativePath path_;
};

struct TakenLock {
    ProcessLock::Attempt attempt;
    std::optional<ProcessLock> lock;  // with `taken`
};

}  // namespace lumbra::platform
