// A file opened for reading, whole or at any offset, closed when the object goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumbra::platform {

class ReadableFile {
public:
    // nullopt when the path does not name a regular file that can be opened for reading.
    static std::optional<ReadableFile> open(std::u16string_view path);

    ReadableFile(ReadableFile&& other) noexcept : file_(other.file_), size_(other.size_) {
        other.file_ = kNoFile;
    }
    ReadableFile& operator=(ReadableFile&&) = delete;
    ~ReadableFile();

    // The file's length when it was opened.
    uint64_t size() const { return size_; }

    // Fills all of buffer from the current position; false on an error or an early end.
    bool readExactly(std::span<std::byte> buffer);

    // Fills all of buffer from offset; false on an error or an early end. Such reads share no
    // position, so several threads may read one file at once; the position that readExactly
    // goes on from is not kept (Windows moves it).
    bool readAt(uint64_t offset, std::span<std::byte> buffer) const;

private:
    // A file descriptor or a Windows file handle; kNoFile (-1 on both) once moved from.
    using NativeFile = std::intptr_t;
    static constexpr NativeFile kNoFile = -1;

    ReadableFile(NativeFile file, uint64_t size) : file_(file), size_(size) {}

    NativeFile file_;
    uint64_t size_;
};

// The whole contents of a file, or of a stream read to its end (a pipe, a named pipe, a
// terminal; streams on Linux only). nullopt when the path cannot be opened or read, is a folder,
// or holds more than maxBytes: an endless stream must not take all memory. beforeWaiting, when
// given, is called once before the read waits on a stream that has nothing to read yet, so that
// a named pipe without a writer does not hold the program without a word. failure, when given,
// receives why nothing was returned, in words for a user ("No such file or directory", "is a
// folder"), so that a message can say more than that the read failed.
std::optional<std::string> readWholeFileOrStream(std::u16string_view path, uint64_t maxBytes,
                                                 const std::function<void()>& beforeWaiting = {},
                                                 std::string* failure = nullptr);

}  // namespace lumbra::platform
