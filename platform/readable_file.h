// A file opened for reading whole, closed when the object goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

private:
    // A file descriptor or a Windows file handle; kNoFile (-1 on both) once moved from.
    using NativeFile = std::intptr_t;
    static constexpr NativeFile kNoFile = -1;

    ReadableFile(NativeFile file, uint64_t size) : file_(file), size_(size) {}

    NativeFile file_;
    uint64_t size_;
};

}  // namespace lumbra::platform
