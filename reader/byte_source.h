// Random access to the bytes of an archive, from a file or from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "platform/mapped_file.h"
#include "platform/readable_file.h"
#include "reader/byte_buffer.h"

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

    // All the bytes at once where the source holds them in memory (a memory block, a mapped
    // file), so that they can be used where they lie; empty otherwise.
    virtual std::span<const std::byte> contiguous() const { return {}; }

    // Fills all of buffer from offset. Throws ReadError when the range does not lie inside the
    // source or cannot be read; never reads outside it. Several threads may read at once.
    void read(uint64_t offset, std::span<std::byte> buffer);

    // Lets go of the file behind the source, if any, so that it can be replaced: Windows refuses
    // to rename a file over one that is still open. Every later read throws ReadError.
    virtual void releaseFile() {}

private:
    virtual bool readInside(uint64_t offset, std::span<std::byte> buffer) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::byte> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    std::span<const std::byte> contiguous() const override { return bytes_; }

private:
    bool readInside(uint64_t offset, std::span<std::byte> buffer) override;
    std::span<const std::byte> bytes_;
};

class MappedSource final : public ByteSource {
public:
    // nullopt when path (UTF-16) is not a regular file that can be mapped; regularFile as
    // platform::MappedFile::open gives it.
    static std::optional<MappedSource> open(std::u16string_view path, bool& regularFile);

    uint64_t size() const override { return file_.bytes().size(); }
    std::span<const std::byte> contiguous() const override { return file_.bytes(); }

private:
    explicit MappedSource(platform::MappedFile file) : file_(std::move(file)) {}
    bool readInside(uint64_t offset, std::span<std::byte> buffer) override;

    platform::MappedFile file_;
};

// A file's bytes: read through the file as they are asked for, or held in memory, read whole
// once before (see holding).
class FileSource final : public ByteSource {
public:
    // nullopt when path (UTF-16) is not a regular file that can be opened for reading.
    static std::optional<FileSource> open(std::u16string_view path);

    // The whole of a file, read before and handed over: every read comes from these bytes, which
    // stay what they were when read whatever becomes of the file, and no file is held open.
    static FileSource holding(ByteBuffer bytes);

    // The file's length when it was opened (or the bytes held).
    uint64_t size() const override { return size_; }

    std::span<const std::byte> contiguous() const override { return held(); }

    // The bytes held, empty when the source reads through the file (or the file is empty).
    std::span<const std::byte> held() const { return held_; }

    // Reads of bytes held go on: there is no file to let go of.
    void releaseFile() override { file_.reset(); }

private:
    explicit FileSource(platform::ReadableFile file) : size_(file.size()), file_(std::move(file)) {}
    explicit FileSource(ByteBuffer bytes) : size_(bytes.size()), held_(std::move(bytes)) {}
    bool readInside(uint64_t offset, std::span<std::byte> buffer) override;

    uint64_t size_;
    std::optional<platform::ReadableFile> file_;  // none once released, or when the bytes are held
    ByteBuffer held_;
};

}  // namespace lumbra::archive
