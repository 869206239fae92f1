// The parts of ReplacingFile that every system shares; the file calls live in linux/ and
// windows/.
#include "platform/replacing_file.h"

#include <atomic>
#include <cstdio>
#include <random>

namespace lumbra::platform {

ReplacingFile::ReplacingFile(NativeFile file, NativePath target, NativePath temporary)
    : file_(file), target_(std::move(target)), temporary_(std::move(temporary)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(other.file_),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)) {
    // Both must be cleared, or the source's destructor would close the descriptor and delete the
    // temporary file now owned here. A moved-from string is not guaranteed to be empty.
    other.file_ = kNoFile;
    other.temporary_.clear();
}

// Does nothing after a successful commit, which leaves no open file and no temporary name.
ReplacingFile::~ReplacingFile() { discard(); }

std::string temporaryFileSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned long long salt = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) | device();
    }();
    char suffix[64];
    // With a salt of 255, the first two calls give .00000000000000ff.0.tmp and
    // .00000000000000ff.1.tmp. The atomic counter keeps threads from sharing a number.
    std::snprintf(suffix, sizeof suffix, ".%016llx.%u.tmp", salt, counter++);
    return suffix;
}

}  // namespace lumbra::platform
