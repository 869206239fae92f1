#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/replacing_file.h"

namespace lumbra::platform {
namespace {

int descriptorOf(std::intptr_t file) { return static_cast<int>(file); }

}  // namespace

std::optional<ReplacingFile> ReplacingFile::create(std::string_view targetPath) {
    if (targetPath.empty()) return std::nullopt;
    std::string target(targetPath);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temporary = target + temporaryFileSuffix();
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

bool ReplacingFile::commit() {
    if (file_ == kNoFile) return false;
    const bool synced = ::fsync(descriptorOf(file_)) == 0;
    const bool closed = ::close(descriptorOf(file_)) == 0;
    file_ = kNoFile;
    if (!synced || !closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace lumbra::platform
