#include <fcntl.h>
#include <unistd.h>

#include "platform/file_system_sync.h"
#include "platform/text_encoding.h"

namespace lumbra::platform {

std::unique_ptr<FileSystemSync> FileSystemSync::open(std::u16string_view folder) {
    const auto native = toNativePath(folder);
    if (!native) return nullptr;
    const std::string path = native->empty() ? "." : *native;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::unique_ptr<FileSystemSync>(new FileSystemSync(fd));
}

FileSystemSync::~FileSystemSync() { ::close(static_cast<int>(folder_)); }

// syncfs writes out every file of the file system and commits its metadata, the names given
// in the folder (and the folders made for it) among them.
bool FileSystemSync::systemSync() { return ::syncfs(static_cast<int>(folder_)) == 0; }

}  // namespace lumbra::platform
