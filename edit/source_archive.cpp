/*
 * Pairs the size of the opened file with the last write time looked up by path; either one failing
 * gives nullopt.
 */
#include "edit/source_archive.h"

#include "platform/file_status.h"
#include "platform/readable_file.h"

namespace lumbra::edit {

std::optional<FileIdentity> identityOf(std::u16string_view path) {
    const auto file = platform::ReadableFile::open(path);
    const auto time = platform::lastWriteTime(path);
    if (!file || !time) return std::nullopt;
    return FileIdentity{file->size(), *time};
}

}  // namespace lumbra::edit
