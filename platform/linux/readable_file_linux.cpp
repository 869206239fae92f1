#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/readable_file.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {

std::optional<ReadableFile> ReadableFile::open(std::u16string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) return std::nullopt;
    const int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return ReadableFile(fd, static_cast<uint64_t>(info.st_size));
}

ReadableFile::~ReadableFile() {
    if (file_ != kNoFile) ::close(static_cast<int>(file_));
}

bool ReadableFile::readExactly(std::span<std::byte> buffer) {
    while (!buffer.empty()) {
        const ssize_t got = ::read(static_cast<int>(file_), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer = buffer.subspan(static_cast<size_t>(got));
    }
    return true;
}

}  // namespace lumbra::platform
