// Random access to the bytes of an archive, from a file or from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>

namespace lumbra::archive {

// Reading failed although the bytes lie inside the source (a read error, or a file that
// shrank while it was read).
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual uint64_t size() const = 0;

    // Fills all of buffer from offset. Throws ReadError when the range does not lie inside the
    // source or cannot be read; never reads outside it. Several threads may read at once.
    void read(uint64_t offset, std::span<std::byte> buffer);

private:
    virtual bool readInside(uint64_t offset, std::span<std::byte> buffer) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }

private:
    bool readInside(uint64_t offset, std::span<std::byte> buffer) override;
    std::span<const std::byte> bytes_;
};

class FileSource final : public ByteSource {
public:
    // nullopt when path is not a regular file that can be opened for reading.
    static std::optional<FileSource> open(const std::filesystem::path& path);

    uint64_t size() const override { return size_; }

private:
    FileSource(std::ifstream stream, uint64_t size) : stream_(std::move(stream)), size_(size) {}
    bool readInside(uint64_t offset, std::span<std::byte> buffer) override;

    std::unique_ptr<std::mutex> streamInUse_ = std::make_unique<std::mutex>();  // one position
    std::ifstream stream_;
    uint64_t size_;
};

}  // namespace lumbra::archive
