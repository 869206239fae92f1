#include "lumbra/entry_file.h"

#include "platform/file_status.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"

namespace lumbra::cli {

EntryFileWrite writeWholeFile(const std::u16string& path, std::span<const std::byte> bytes,
                              bool replaceExisting) {
    using platform::ReplacingFile;
    const auto native = platform::toNativePath(path);
    if (!native) return EntryFileWrite::failed;
    auto file = ReplacingFile::create(*native);
    if (!file || !file->write(bytes)) return EntryFileWrite::failed;
    switch (file->commit(replaceExisting ? ReplacingFile::ExistingTarget::replace
                                         : ReplacingFile::ExistingTarget::keep)) {
        case ReplacingFile::Commit::done:
            return EntryFileWrite::written;
        case ReplacingFile::Commit::targetExists:
            return EntryFileWrite::targetExists;
        case ReplacingFile::Commit::failed:
            return EntryFileWrite::failed;
    }
    return EntryFileWrite::failed;
}

EntryFileWrite writeEntryFile(const std::u16string& path, std::span<const std::byte> bytes,
                              uint64_t lastWriteTime, bool replaceExisting) {
    const EntryFileWrite outcome = writeWholeFile(path, bytes, replaceExisting);
    if (outcome != EntryFileWrite::written) return outcome;
    return platform::setLastWriteTime(path, lastWriteTime) ? EntryFileWrite::written
                                                           : EntryFileWrite::timeNotSet;
}

}  // namespace lumbra::cli
