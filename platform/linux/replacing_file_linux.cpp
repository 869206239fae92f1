#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/replacing_file.h"

namespace lumbra::platform {
namespace {

std::string temporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%u.tmp", static_cast<long>(getpid()), salt,
                  counter++);
    return target + suffix;
}

}  // namespace

std::optional<ReplacingFile> ReplacingFile::create(std::string_view targetPath) {
    std::string target(targetPath);
    if (target.empty()) return std::nullopt;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temporary = temporaryNameFor(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return ReplacingFile(fd, std::move(target), std::move(temporary));
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

ReplacingFile::ReplacingFile(int descriptor, std::string target, std::string temporary)
    : descriptor_(descriptor), target_(std::move(target)), temporary_(std::move(temporary)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : descriptor_(other.descriptor_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)) {
    other.descriptor_ = -1;
    other.temporary_.clear();
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool ReplacingFile::write(std::span<const std::byte> bytes) {
    if (descriptor_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

bool ReplacingFile::commit() {
    if (descriptor_ < 0) return false;
    const bool synced = ::fsync(descriptor_) == 0;
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!synced || !closed || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace lumbra::platform
