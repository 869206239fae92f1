/*
 * Serves byte ranges of an archive from memory, a mapping or a file. ByteSource::read checks the
 * range once for every kind of source and then calls the private readInside, so the overrides copy
 * without checking again. A false from readInside becomes a ReadError.
 */
#include "reader/byte_source.h"

#include <cstring>
#include <string>

namespace lumbra::archive {

void ByteSource::read(uint64_t offset, std::span<std::byte> buffer) {
    // Subtracting avoids offset + buffer.size(), which could wrap around, and the first test keeps
    // the subtraction from going below zero. With 100 bytes, 10 from offset 90 pass and 11 throw.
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

std::optional<MappedSource> MappedSource::open(std::u16string_view path, bool& regularFile) {
    auto file = platform::MappedFile::open(path, regularFile);
    if (!file) return std::nullopt;
    return MappedSource(std::move(*file));
}

bool MappedSource::readInside(uint64_t offset, std::span<std::byte> buffer) {
    std::memcpy(buffer.data(), file_.bytes().data() + offset, buffer.size());
    return true;
}

std::optional<FileSource> FileSource::open(std::u16string_view path) {
    auto file = platform::ReadableFile::open(path);
    if (!file) return std::nullopt;
    return FileSource(std::move(*file));
}

FileSource FileSource::holding(ByteBuffer bytes) { return FileSource(std::move(bytes)); }

bool FileSource::readInside(uint64_t offset, std::span<std::byte> buffer) {
    // Held bytes come first. Once releaseFile has emptied file_, the result is false.
    if (!held_.empty()) {
        std::memcpy(buffer.data(), held_.data() + offset, buffer.size());
        return true;
    }
    return file_ && file_->readAt(offset, buffer);
}

}  // namespace lumbra::archive
