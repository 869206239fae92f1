#include <windows.h>

#include <algorithm>

#include "platform/replacing_file.h"
#include "platform/windows/windows_file_time.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

HANDLE handleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

std::optional<ReplacingFile> ReplacingFile::create(std::u16string_view targetPath,
                                                   std::u16string_view temporaryFolder) {
    if (targetPath.empty()) return std::nullopt;
    std::wstring target = windows::wideFromUtf16(targetPath);
    const std::wstring stem = windows::wideFromUtf16(temporaryFileStem(targetPath, temporaryFolder));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string suffix = temporaryFileSuffix();  // ASCII
        std::wstring temporary = stem + std::wstring(suffix.begin(), suffix.end());
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return ReplacingFile(reinterpret_cast<NativeFile>(file), std::move(target),
                                 std::move(temporary));
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

void ReplacingFile::discard() {
    if (file_ != kNoFile) CloseHandle(handleOf(file_));
    file_ = kNoFile;
    if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
    temporary_.clear();
}

bool ReplacingFile::write(std::span<const std::byte> bytes) {
    if (file_ == kNoFile) return false;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handleOf(file_), bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

bool ReplacingFile::setLastWriteTime(uint64_t windowsFileTime) {
    const auto time = windows::systemFileTime(windowsFileTime);
    if (file_ == kNoFile || !time) return false;
    // A time set through a handle is not moved by what is done through it afterwards.
    return SetFileTime(handleOf(file_), nullptr, nullptr, &*time) != 0;
}

namespace {

// Makes the file's bytes durable and closes it; false (the handle closed all the same) on error.
bool flushAndClose(HANDLE file) {
    const bool flushed = FlushFileBuffers(file) != 0;
    const bool closed = CloseHandle(file) != 0;
    return flushed && closed;
}

}  // namespace

// Syncing a whole volume needs rights a user seldom has, so a file whose durability is asked for
// is flushed here.
bool ReplacingFile::finishWriting(Durability durability) {
    if (file_ == kNoFile) return false;
    const HANDLE file = handleOf(file_);
    file_ = kNoFile;
    const bool closed = durability == Durability::syncFileSystem ? flushAndClose(file)
                                                                  : CloseHandle(file) != 0;
    if (!closed) discard();
    return closed;
}

// MoveFileExW refuses an existing target by itself on every file system, and writes every rename
// through to the disk: no step to fail.
void failCommitStepsForTests(std::function<int(CommitStep)>) {}

ReplacingFile::Commit ReplacingFile::commit(ExistingTarget existing) {
    if (temporary_.empty()) return Commit::failed;
    if (file_ != kNoFile) {
        const bool flushed = flushAndClose(handleOf(file_));
        file_ = kNoFile;
        if (!flushed) {
            discard();
            return Commit::failed;
        }
    }
    // Without MOVEFILE_REPLACE_EXISTING the move itself refuses an existing target.
    const DWORD flags = MOVEFILE_WRITE_THROUGH |
                        (existing == ExistingTarget::replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), flags)) {
        const DWORD error = GetLastError();
        discard();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Commit::targetExists
                                                                           : Commit::failed;
    }
    temporary_.clear();
    return Commit::done;
}

}  // namespace lumbra::platform
