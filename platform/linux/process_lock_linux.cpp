#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/process_lock.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {
namespace {

// flock, not fcntl locks: those belong to the process rather than to the open file, so that
// closing any other descriptor of the file (a listing that opens it) would let go of them.
bool lockWithoutWaiting(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// The file is made without a name, locked, and only then linked under its name: a process
// that finds the name always finds the lock held. File systems without unnamed files get a
// named one locked right after it is made; one that looks in between takes the lock for a
// moment and, finding a starting file, may remove it, which makes this run's folder fail
// rather than anything be lost.
int createLocked(const std::string& path) {
    const size_t nameStart = path.find_last_of('/');
    const std::string folder = nameStart == std::string::npos ? "." : path.substr(0, nameStart + 1);
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        if (lockWithoutWaiting(unnamed) &&
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return unnamed;
        }
        const int error = errno;
        ::close(unnamed);
        if (error == EEXIST) return -1;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (!lockWithoutWaiting(fd)) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<ProcessLock> ProcessLock::create(std::u16string_view path) {
    auto native = toNativePath(path);
    if (!native || native->empty()) return std::nullopt;
    const int fd = createLocked(*native);
    if (fd < 0) return std::nullopt;
    return ProcessLock(fd, std::move(*native));
}

TakenLock ProcessLock::take(std::u16string_view path) {
    auto native = toNativePath(path);
    if (!native || native->empty()) return {Attempt::failed, std::nullopt};
    const int fd = ::open(native->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {errno == ENOENT || errno == ELOOP ? Attempt::missing : Attempt::failed, std::nullopt};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {Attempt::missing, std::nullopt};
    }
    if (!lockWithoutWaiting(fd)) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return {held ? Attempt::held : Attempt::failed, std::nullopt};
    }
    return {Attempt::taken, ProcessLock(fd, std::move(*native))};
}

ProcessLock::ProcessLock(ProcessLock&& other) noexcept : file_(other.file_), path_(std::move(other.path_)) {
    other.file_ = kNoFile;
}

ProcessLock::~ProcessLock() { release(); }

void ProcessLock::release() {
    if (file_ != kNoFile) ::close(static_cast<int>(file_));
    file_ = kNoFile;
}

bool ProcessLock::removeFile() {
    if (file_ == kNoFile) return false;
    const bool removed = ::unlink(path_.c_str()) == 0;
    release();
    return removed;
}

}  // namespace lumbra::platform
