// Traces written by hand, for the model's own tests: each call as the recorder would record
// it, on a folder that exists only in the snapshot.
#pragma once

#include <fcntl.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/power_failure/model/folder_snapshot.h"
#include "tests/power_failure/model/trace.h"

namespace lumbra::power_failure::test {

inline constexpr uint64_t kDevice = 1;

inline std::vector<std::byte> bytesOf(std::string_view text) {
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

// A folder /watched holding the files given (path -> contents), all on disk.
inline FolderSnapshot folderHolding(const std::map<std::string, std::string>& files) {
    FolderSnapshot snapshot{"/watched", kDevice, 1, {}};
    uint64_t inode = 100;
    for (const auto& [path, contents] : files) {
        snapshot.entries[path] = {false, bytesOf(contents), 1'000'000'000, kDevice, inode++};
    }
    return snapshot;
}

class SyntheticTrace {
public:
    explicit SyntheticTrace(const FolderSnapshot& folder) : root_(folder.root) {
        inodes_[""] = folder.inode;
        for (const auto& [path, entry] : folder.entries) inodes_[path] = entry.inode;
    }

    const std::vector<TraceCall>& calls() const { return calls_; }

    // Opens the file at path (relative to the folder), making it when it is not there.
    int open(const std::string& path, int64_t flags = O_WRONLY | O_CREAT | O_EXCL) {
        if (!inodes_.contains(path)) inodes_[path] = nextInode_++;
        TraceCall& call = add(CallKind::open, "open", path);
        call.flags = flags;
        call.result = call.fd = nextFd_++;
        call.inode = fds_[call.fd] = inodes_[path];
        return call.fd;
    }

    void write(int fd, std::string_view bytes, int64_t offset) {
        TraceCall& call = onFile(CallKind::write, "write", fd);
        call.data = bytesOf(bytes);
        call.offset = offset;
        call.result = static_cast<int64_t>(bytes.size());
    }

    void setTime(int fd, int64_t time) {
        TraceCall& call = onFile(CallKind::setTimes, "futimens", fd);
        call.flags = 1;
        call.value = time;
    }

    void fsync(int fd) { sync(onFile(CallKind::fsync, "fsync", fd)); }
    void fdatasync(int fd) { sync(onFile(CallKind::fdatasync, "fdatasync", fd)); }
    void fsyncFolder(const std::string& path) {
        TraceCall& call = add(CallKind::fsync, "fsync", path);
        call.inode = inodes_.at(path);
        sync(call);
    }
    void syncfs() { sync(add(CallKind::syncfs, "syncfs", "")); }

    // A syncfs whose start is numbered now and whose end comes with endSync, so that calls
    // between the two return while it runs.
    size_t startSyncfs() {
        const uint64_t start = nextSequence_++;
        TraceCall& call = add(CallKind::syncfs, "syncfs", "");
        call.startSequence = start;
        return calls_.size() - 1;
    }
    void endSync(size_t started) { calls_[started].sequence = nextSequence_++; }

    void rename(const std::string& from, const std::string& to, int64_t flags = 0) {
        TraceCall& call = add(CallKind::rename, "renameat2", from);
        call.path2 = root_ + "/" + to;
        call.flags = flags;
        call.inode = inodes_[to] = inodes_.at(from);
    }
    void unlink(const std::string& path) { add(CallKind::unlink, "unlink", path); }
    void mkdir(const std::string& path) {
        inodes_[path] = nextInode_++;
        TraceCall& call = add(CallKind::mkdir, "mkdir", path);
        call.inode = inodes_[path];
    }
    void rmdir(const std::string& path) { add(CallKind::rmdir, "rmdir", path); }

private:
    TraceCall& add(CallKind kind, const char* function, const std::string& path) {
        TraceCall call;
        call.kind = kind;
        call.function = function;
        call.sequence = call.startSequence = nextSequence_++;
        call.device = kDevice;
        call.processId = 7;
        if (!path.empty() || kind == CallKind::open) call.path = root_ + "/" + path;
        if (kind == CallKind::syncfs) call.inode = inodes_.at("");
        calls_.push_back(call);
        return calls_.back();
    }

    TraceCall& onFile(CallKind kind, const char* function, int fd) {
        TraceCall& call = add(kind, function, "");
        call.fd = fd;
        call.inode = fds_.at(fd);
        return call;
    }

    // A sync that starts and ends before the next call: it covers everything before it.
    void sync(TraceCall& call) { call.sequence = nextSequence_++; }

    std::string root_;
    std::map<std::string, uint64_t> inodes_;
    std::map<int, uint64_t> fds_;
    uint64_t nextInode_ = 1000;
    int nextFd_ = 3;
    uint64_t nextSequence_ = 1;
    std::vector<TraceCall> calls_;
};

}  // namespace lumbra::power_failure::test
