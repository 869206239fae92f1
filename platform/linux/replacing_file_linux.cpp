#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/linux/unix_file_time.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {
namespace {

int descriptorOf(std::intptr_t file) { return static_cast<int>(file); }

std::mutex stepErrorsMutex;
std::function<int(CommitStep)> stepErrors;

int testErrorOf(CommitStep step) {
    std::lock_guard lock(stepErrorsMutex);
    return stepErrors ? stepErrors(step) : 0;
}

// A step of a commit as the system (or a test standing in for the file system) answers it.
int step(CommitStep step, auto systemCall) {
    if (const int error = testErrorOf(step); error != 0) {
        errno = error;
        return -1;
    }
    return systemCall();
}

// Whether errno says the file system cannot take the step at all, rather than that it failed.
bool unsupported() { return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP; }

// Renames without ever replacing: the kernel refuses an existing target. A file system that
// cannot do that gets a hard link, which refuses one too, and the temporary name goes after.
// One without hard links as well (they say EPERM then) gets a check and a plain rename, with
// the race that leaves.
ReplacingFile::Commit renameWithoutReplacing(const std::string& from, const std::string& to) {
    using Commit = ReplacingFile::Commit;
    const auto failed = [] { return errno == EEXIST ? Commit::targetExists : Commit::failed; };
    if (step(CommitStep::renameWithoutReplacing, [&] {
            return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        }) == 0) {
        return Commit::done;
    }
    if (!unsupported()) return failed();
    if (step(CommitStep::link, [&] { return ::link(from.c_str(), to.c_str()); }) == 0) {
        const bool unlinked = step(CommitStep::unlinkTemporary, [&] { return ::unlink(from.c_str()); }) == 0;
        return unlinked ? Commit::done : Commit::temporaryLeft;
    }
    if (!unsupported() && errno != EPERM) return failed();
    struct stat existing;
    if (::lstat(to.c_str(), &existing) == 0) return Commit::targetExists;
    if (errno != ENOENT) return Commit::failed;
    return ::rename(from.c_str(), to.c_str()) == 0 ? Commit::done : Commit::failed;
}

// The folder that holds path, as a path of its own.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is durable once the folder that holds the name is synced.
bool syncFolderOf(const std::string& path) {
    return step(CommitStep::syncFolder, [&] {
               const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
               if (folder < 0) return -1;
               const int synced = ::fsync(folder);
               ::close(folder);
               return synced;
           }) == 0;
}

}  // namespace

void failCommitStepsForTests(std::function<int(CommitStep)> errorOf) {
    std::lock_guard lock(stepErrorsMutex);
    stepErrors = std::move(errorOf);
}

std::optional<ReplacingFile> ReplacingFile::create(std::u16string_view targetPath,
                                                   std::u16string_view temporaryFolder) {
    auto native = toNativePath(targetPath);
    const auto stem = toNativePath(temporaryFileStem(targetPath, temporaryFolder));
    if (!native || native->empty() || !stem) return std::nullopt;
    std::string target = std::move(*native);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temporary = *stem + temporaryFileSuffix();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return ReplacingFile(fd, std::move(target), std::move(temporary));
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

void ReplacingFile::discard() {
    if (file_ != kNoFile) ::close(descriptorOf(file_));
    file_ = kNoFile;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool ReplacingFile::write(std::span<const std::byte> bytes) {
    if (file_ == kNoFile) return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptorOf(file_), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

bool ReplacingFile::setLastWriteTime(uint64_t windowsFileTime) {
    if (file_ == kNoFile) return false;
    const auto times = modificationTimeOnly(windowsFileTime);
    return ::futimens(descriptorOf(file_), times.data()) == 0;
}

// FileSystemSync does the flushing here, so both ways just close.
bool ReplacingFile::finishWriting(Durability) {
    if (file_ == kNoFile) return false;
    const bool closed = ::close(descriptorOf(file_)) == 0;
    file_ = kNoFile;
    if (!closed) discard();
    return closed;
}

ReplacingFile::Commit ReplacingFile::commit(ExistingTarget existing) {
    if (temporary_.empty()) return Commit::failed;
    const bool durable = file_ != kNoFile;
    if (durable) {
        const bool synced = ::fsync(descriptorOf(file_)) == 0;
        const bool closed = ::close(descriptorOf(file_)) == 0;
        file_ = kNoFile;
        if (!synced || !closed) {
            discard();
            return Commit::failed;
        }
    }
    const Commit renamed = existing == ExistingTarget::replace
                               ? (::rename(temporary_.c_str(), target_.c_str()) == 0 ? Commit::done : Commit::failed)
                               : renameWithoutReplacing(temporary_, target_);
    if (renamed == Commit::done || renamed == Commit::temporaryLeft) {
        temporary_.clear();
    } else {
        discard();
    }
    if (renamed == Commit::done && durable && !syncFolderOf(target_)) return Commit::failed;
    return renamed;
}

}  // namespace lumbra::platform
