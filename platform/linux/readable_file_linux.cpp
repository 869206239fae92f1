/*
 * Reads files in two ways: through an object that holds a regular file open for sequential or
 * positioned reads, and through a function that collects a whole file or stream into a string.
 * Both repeat short and interrupted reads until they have what was asked for or meet an end or
 * error. The collecting function first waits for a stream to become readable, then switches it to
 * blocking reads, and holds the byte limit throughout.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/readable_file.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {

std::optional<ReadableFile> ReadableFile::open(std::u16string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) return std::nullopt;
    const int fd = ::open(native->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // fstat looks at the opened descriptor, so the type and size belong to the file that will be
    // read, even if the path is renamed meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return ReadableFile(fd, static_cast<uint64_t>(info.st_size));
}

ReadableFile::~ReadableFile() {
    if (file_ != kNoFile) ::close(static_cast<int>(file_));
}

// One read may return fewer bytes than asked, so the span shrinks from the front until nothing is
// left. On false, the start of the buffer may already be overwritten. An empty buffer succeeds
// without a read.
bool ReadableFile::readExactly(std::span<std::byte> buffer) {
    while (!buffer.empty()) {
        const ssize_t got = ::read(static_cast<int>(file_), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer = buffer.subspan(static_cast<size_t>(got));
    }
    return true;
}

bool ReadableFile::readAt(uint64_t offset, std::span<std::byte> buffer) const {
    while (!buffer.empty()) {
        // pread leaves the descriptor's position alone, so offset has to be advanced by hand after
        // a partial read.
        const ssize_t got = ::pread(static_cast<int>(file_), buffer.data(), buffer.size(),
                                    static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer = buffer.subspan(static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

namespace {

// Closes the descriptor on every way out of readWholeFileOrStream. It cannot be copied, as a
// second owner would close the same number again.
class OpenDescriptor {
public:
    explicit OpenDescriptor(int fd) : fd_(fd) {}
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
    ~OpenDescriptor() { ::close(fd_); }

private:
    int fd_;
};

// Waits until the stream has bytes or its writer has gone, telling beforeWaiting first when it
// has neither yet. A named pipe that never had a writer reads as ended until one comes, so its
// end can only be trusted after this.
bool awaitInput(int fd, const std::function<void()>& beforeWaiting) {
    // The first poll has a timeout of zero and only looks; the later one, with -1, waits without
    // limit. On false, errno is still that of the failed poll, which the caller turns into its
    // message.
    pollfd request{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&request, 1, 0)) < 0 && errno == EINTR) {
    }
    if (ready < 0) return false;
    if (ready == 0 && beforeWaiting) beforeWaiting();
    while (ready == 0 || (ready < 0 && errno == EINTR)) ready = ::poll(&request, 1, -1);
    return ready > 0;
}

}  // namespace

std::optional<std::string> readWholeFileOrStream(std::u16string_view path, uint64_t maxBytes,
                                                 const std::function<void()>& beforeWaiting,
                                                 std::string* failure) {
    const auto fail = [failure](std::string why) -> std::optional<std::string> {
        if (failure != nullptr) *failure = std::move(why);
        return std::nullopt;
    };
    // The message is built from errno before the return runs OpenDescriptor's destructor, whose
    // close could change it.
    const auto systemError = [&fail] { return fail(std::generic_category().message(errno)); };
    const auto tooLarge = [&fail, maxBytes] {
        return fail("holds more than " + std::to_string(maxBytes) + " bytes");
    };
    const auto native = toNativePath(path);
    if (!native) return fail("the name cannot be written in this system's encoding");
    if (native->empty()) return fail("the name is empty");
    // Opening a named pipe for reading waits for a writer unless it is opened non-blocking.
    const int fd = ::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return systemError();
    const OpenDescriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return systemError();
    if (S_ISDIR(info.st_mode)) return fail("is a folder");
    // Refuses a large file before reading any of it. The check in the loop is still needed for
    // streams, whose size is not known ahead, and for files that grow.
    if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > maxBytes) return tooLarge();
    if (!S_ISREG(info.st_mode)) {
        if (!awaitInput(fd, beforeWaiting)) return systemError();
        // Once input has arrived, later reads should wait for more. Left non-blocking, a pause by
        // the writer would end the read with EAGAIN, reported as an error.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return systemError();
    }
    std::string bytes;
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    while (true) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return systemError();
        if (got == 0) return bytes;
        // Checked before appending, so the string never exceeds the limit: with maxBytes 100 and
        // 70 bytes held, a read of 30 fits and one of 31 fails.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) return tooLarge();
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

}  // namespace lumbra::platform
