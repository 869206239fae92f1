/*
 * Positioned reads from memory or an open file, with one shared range check. ByteSource::read
 * rejects ranges outside the source and turns a false readInside into a ReadError, so both
 * readInside versions here get a non-empty range within size().
 */
#include "lumbra/archive/byte_source.h"

#include <cstring>
#include <string>

namespace lumbra::archive {

void ByteSource::read(uint64_t offset, std::span<std::byte> buffer) {
    // Testing offset first keeps the subtraction from wrapping: with size 10 and offset 8, a
    // 3-byte buffer exceeds the 2 left and throws.
    if (offset > size() || buffer.size() > size() - offset) {
        throw ReadError("read of " + std::to_string(buffer.size()) + " bytes at " +
                        std::to_string(offset) + " lies outside the file");
    }
    if (!buffer.empty() && !readInside(offset, buffer)) {
        throw ReadError("cannot read " + std::to_string(buffer.size()) + " bytes at " +
                        std::to_string(offset));
    }
}

bool MemorySource::readInside(uint64_t offset, std::span<std::byte> buffer) {
    std::memcpy(buffer.data(), bytes_.data() + offset, buffer.size());
    return true;
}

std::optional<FileSource> FileSource::open(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    return FileSource(std::move(stream), size);
}

bool FileSource::readInside(uint64_t offset, std::span<std::byte> buffer) {
    // Seek and read share one stream position, so the lock must span both.
    std::lock_guard lock(*streamInUse_);
    // An earlier short read leaves failbit set, which would make this seek and read fail too.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(reinterpret_cast<char*>(buffer.data()),
                 static_cast<std::streamsize>(buffer.size()));
    return stream_.gcount() == static_cast<std::streamsize>(buffer.size());
}

}  // namespace lumbra::archive
