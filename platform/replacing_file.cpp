// The parts of ReplacingFile that every system shares; the file calls live in linux/ and
// windows/.
#include "platform/replacing_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

#include "common/path_parts.h"

namespace lumbra::platform {

// Owns an open temporary file until it is committed or discarded, and defines how its name is
// built and recognised. On Linux, create() joins stem and suffix and tries again with a fresh
// suffix when the name is taken. The suffix format is written in one function and parsed in
// another, so the two must change together.
ReplacingFile::ReplacingFile(NativeFile file, NativePath target, NativePath temporary)
    : file_(file), target_(std::move(target)), temporary_(std::move(temporary)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(other.file_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)) {
    // Without this and the clear below, the moved-from object's destructor would close the
    // descriptor and could unlink the file its new owner is still writing.
    other.file_ = kNoFile;
    other.temporary_.clear();
}

ReplacingFile::~ReplacingFile() { discard(); }

std::string temporaryFileSuffix() {
    static std::atomic<unsigned> counter{0};
    // Drawn once per process; the atomic counter then tells apart calls from different threads.
    static const unsigned long long salt = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) | device();
    }();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%016llx.%u.tmp", salt, counter++);
    return suffix;
}

std::u16string temporaryFileStem(std::u16string_view targetPath, std::u16string_view temporaryFolder) {
    if (temporaryFolder.empty()) return std::u16string(targetPath);
    std::u16string stem(temporaryFolder);
    if (!isPathSeparator(stem.back())) stem += u'/';
    stem += targetPath.substr(fileNameStart(targetPath));
    return stem;
}

// ".<16 hex digits>.<decimal>.tmp"
bool hasTemporaryFileSuffix(std::u16string_view fileName) {
    constexpr std::u16string_view kEnd = u".tmp";
    if (!fileName.ends_with(kEnd)) return false;
    fileName.remove_suffix(kEnd.size());
    const size_t countStart = fileName.find_last_of(u'.');
    // An empty count must be refused here, because all_of accepts an empty range.
    if (countStart == std::u16string_view::npos || countStart + 1 == fileName.size()) return false;
    const std::u16string_view count = fileName.substr(countStart + 1);
    if (!std::ranges::all_of(count, [](char16_t c) { return c >= u'0' && c <= u'9'; })) return false;
    fileName = fileName.substr(0, countStart);
    constexpr size_t kSaltDigits = 16;
    // The size test comes first so the unsigned subtraction cannot wrap. For
    // "a.0123456789abcdef.7.tmp", 18 characters remain and the dot is expected at index 1.
    if (fileName.size() < kSaltDigits + 1 || fileName[fileName.size() - kSaltDigits - 1] != u'.') return false;
    return std::ranges::all_of(fileName.substr(fileName.size() - kSaltDigits),
                               [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

}  // namespace lumbra::platform
