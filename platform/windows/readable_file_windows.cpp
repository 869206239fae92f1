#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/readable_file.h"
#include "platform/windows/windows_text.h"

namespace lumbra::platform {
namespace {

HANDLE handleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// A file on a disk, not a folder (which CreateFileW refuses anyway), a pipe or a device.
std::optional<uint64_t> regularFileSize(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

}  // namespace

std::optional<ReadableFile> ReadableFile::open(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    // Others may go on reading, writing or renaming the file, as they may on Linux.
    HANDLE file = CreateFileW(windows::wideFromUtf16(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    const auto size = regularFileSize(file);
    if (!size) {
        CloseHandle(file);
        return std::nullopt;
    }
    return ReadableFile(reinterpret_cast<NativeFile>(file), *size);
}

ReadableFile::~ReadableFile() {
    if (file_ != kNoFile) CloseHandle(handleOf(file_));
}

bool ReadableFile::readExactly(std::span<std::byte> buffer) {
    while (!buffer.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
        DWORD got = 0;
        if (!ReadFile(handleOf(file_), buffer.data(), chunk, &got, nullptr) || got == 0) {
            return false;
        }
        buffer = buffer.subspan(got);
    }
    return true;
}

bool ReadableFile::readAt(uint64_t offset, std::span<std::byte> buffer) const {
    while (!buffer.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(buffer.size(), 1u << 30));
        // On a handle opened for synchronous reads the offset is taken from here rather than
        // from the handle's own position.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        if (!ReadFile(handleOf(file_), buffer.data(), chunk, &got, &at) || got == 0) return false;
        buffer = buffer.subspan(got);
        offset += got;
    }
    return true;
}

// Windows has no path for a pipe that a shell hands over, so only files are read.
std::optional<std::string> readWholeFileOrStream(std::u16string_view path, uint64_t maxBytes,
                                                 const std::function<void()>& /*beforeWaiting*/,
                                                 std::string* failure) {
    const auto fail = [failure](std::string why) -> std::optional<std::string> {
        if (failure != nullptr) *failure = std::move(why);
        return std::nullopt;
    };
    auto file = ReadableFile::open(path);
    if (!file) return fail("cannot be opened as a file");
    if (file->size() > maxBytes) return fail("holds more than " + std::to_string(maxBytes) + " bytes");
    std::string bytes(static_cast<size_t>(file->size()), '\0');
    if (!file->readExactly(std::as_writable_bytes(std::span(bytes)))) return fail("cannot be read");
    return bytes;
}

}  // namespace lumbra::platform
