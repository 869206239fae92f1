// Making the files and names written on one file system durable, and knowing when that failed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace lumbra::platform {

// Linux reports a write-back error to each open descriptor once, to the first sync through it
// that meets the error; a descriptor opened after another one has met it is never told. A new
// descriptor for each sync would therefore let a later sync succeed although bytes it should
// cover never reached the disk. So one handle serves every sync of a run of files: it is opened
// before the first of them is written, and a failure it met stays with it for good, since the
// system does not say which files lost their bytes.
class FileSystemSync {
public:
    // A handle on the file system that holds folder (empty: the current folder); null when
    // the folder cannot be opened.
    static std::unique_ptr<FileSystemSync> open(std::u16string_view folder);
    ~FileSystemSync();

    FileSystemSync(const FileSystemSync&) = delete;
    FileSystemSync& operator=(const FileSystemSync&) = delete;

    // Makes every finished file on the file system, and every name given in the folder,
    // durable. False when this sync or any earlier one through this handle failed. Safe to
    // call from several threads at once.
    bool sync();

private:
    // A file descriptor or a Windows handle of the folder.
    using NativeFile = std::intptr_t;
    explicit FileSystemSync(NativeFile folder) : folder_(folder) {}
    bool systemSync();  // the system's own call; false on an error

    const NativeFile folder_;
    std::atomic<bool> failed_{false};
};

// While set, answer() stands in for the system's answer to every sync (false: a write-back
// error), so that tests reach the callers' handling of a failing disk without one; an empty
// function gives the answers back to the system.
void answerSyncsForTests(std::function<bool()> answer);

}  // namespace lumbra::platform
