// The binary trace that the call recorder writes and the checker reads: one record per call,
// a fixed header followed by the function's name, up to two paths and the bytes written.
#pragma once

#include <cstdint>

namespace lumbra::power_failure {

inline constexpr uint32_t kRecordMagic = 0x4c435243;  // "CRCL" read little-endian

// What a call did to the file system, whatever function of the C library made it.
enum class CallKind : uint16_t {
    open,           // path; fd; flags; the opened file's device, inode and mode
    write,          // fd; offset; the bytes actually written
    truncate,       // value: the new size
    allocate,       // flags: the fallocate mode; offset, value: the range
    fsync,          // fd
    fdatasync,      // fd
    syncfs,         // fd
    sync,           //
    syncFileRange,  // fd (makes nothing durable: no metadata, no disk cache)
    rename,         // path -> path2; flags: renameat2's
    link,           // path -> path2; the linked inode
    unlink,         // path; the inode it named
    mkdir,          // path; the new folder's inode
    rmdir,          // path; the inode it named
    close,          // fd of a file or folder
    setTimes,       // the file's inode; value: its last-write time afterwards (ns since 1970);
                    // flags: 1 when the call set that time
    symlink,        // path2 -> path (the link's text)
    // a call whose effect on a file the trace cannot describe: writes through a shared
    // mapping, through a stdio stream, copies made by the kernel
    unfollowable,
};

// Written as is (little-endian, this machine's layout): the recorder and the checker are
// built together and run on one machine.
struct RecordHeader {
    uint32_t magic;
    uint16_t kind;
    uint16_t nameLength;  // the C library function that was called
    uint32_t pathLength;
    uint32_t path2Length;
    uint64_t dataLength;
    // One counter orders every call of the process. A call takes its number when it returns;
    // a sync also takes one before it starts (startSequence), and covers only the calls
    // numbered below it: one that returned while the sync ran may or may not be covered.
    uint64_t sequence;
    uint64_t startSequence;
    int64_t result;
    int32_t error;  // errno when result is -1
    int32_t fd;
    uint64_t device;  // of the file concerned, 0 when not known
    uint64_t inode;
    uint32_t fileMode;  // st_mode of the file concerned
    uint32_t processId;
    int64_t offset;
    int64_t flags;
    int64_t value;
};

}  // namespace lumbra::power_failure
