// A whole file mapped read-only into memory, unmapped when the object goes away.
//
// Readers that hand out views of a file's bytes (a decoder reading stored bytes in place) need
// no buffer of their own this way. A mapped file that shrinks or fails to read while mapped
// stops the process (SIGBUS, or an exception on Windows); readers of files others may change
// use ReadableFile instead.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace lumbra::platform {

class MappedFile {
public:
    // nullopt when the path does not name a regular file that can be opened and mapped (the
    // address space of a 32-bit process can be too small for a large file); regularFile then
    // tells whether it names a regular file that can be opened, which a caller may still read
    // otherwise. Never waits, for a named pipe without a writer either. An empty file maps to
    // no bytes.
    static std::optional<MappedFile> open(std::u16string_view path, bool& regularFile);

    MappedFile(MappedFile&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = {}; }
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile();

    std::span<const std::byte> bytes() const { return bytes_; }

private:
    explicit MappedFile(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::span<const std::byte> bytes_;
};

}  // namespace lumbra::platform
