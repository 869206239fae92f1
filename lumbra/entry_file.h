// Writing one entry's bytes as a file: the one way `extract` and `unpack` put files down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace lumbra::cli {

enum class EntryFileWrite {
    written,       // the file is complete and carries the time
    timeNotSet,    // the file is complete, but the system would not take the time
    targetExists,  // a file of that name exists (or appeared) and was left alone
    failed,        // nothing was written
};

// Writes bytes as the file at path (UTF-16, as the file system names it) so that it appears
// complete or not at all; timeNotSet is never the result.
EntryFileWrite writeWholeFile(const std::u16string& path, std::span<const std::byte> bytes,
                              bool replaceExisting);

// Writes bytes as the file at path (UTF-16, as the file system names it) so that it appears
// complete or not at all, then gives it the last-write time (a Windows file time). An existing
// file is replaced only with replaceExisting; otherwise the final rename itself refuses it.
EntryFileWrite writeEntryFile(const std::u16string& path, std::span<const std::byte> bytes,
                              uint64_t lastWriteTime, bool replaceExisting);

}  // namespace lumbra::cli
