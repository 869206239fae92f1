/*
 * Maps a regular file read-only and unmaps it on destruction; the descriptor is needed only until
 * the mapping exists.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/mapped_file.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {

std::optional<MappedFile> MappedFile::open(std::u16string_view path, bool& regularFile) {
    regularFile = false;
    const auto native = toNativePath(path);
    if (!native || native->empty()) return std::nullopt;
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int fd = ::open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<MappedFile> mapped;
    // Asked of the open descriptor, so the answer is about the very file that gets mapped. It
    // stays true when the size check or mmap fails afterwards.
    regularFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regularFile && static_cast<uint64_t>(info.st_size) <= SIZE_MAX) {
        const auto size = static_cast<size_t>(info.st_size);
        // mmap refuses a length of zero, so an empty file gets an empty span, which the destructor
        // skips.
        if (size == 0) {
            mapped.emplace(MappedFile({}));
        } else if (void* start = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0); start != MAP_FAILED) {
            // Moving empties the temporary, so its destructor does not unmap what mapped now
            // holds.
            mapped.emplace(MappedFile({static_cast<const std::byte*>(start), size}));
        }
    }
    ::close(fd);  // the mapping keeps the file
    return mapped;
}

MappedFile::~MappedFile() {
    if (!bytes_.empty()) ::munmap(const_cast<std::byte*>(bytes_.data()), bytes_.size());
}

}  // namespace lumbra::platform
