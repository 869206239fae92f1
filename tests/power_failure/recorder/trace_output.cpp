/*
 * Numbers each recorded call and appends it to the trace as one block: header, function name, two
 * paths and the bytes written. recording() opens the trace on first use; a CallRecord is then
 * filled and handed to emit(). Calls and sync starts draw on one atomic counter, so their numbers
 * compare directly. A thread-local flag marks the recorder's own work. Path text may sit in
 * thread-local buffers, so a record must be emitted before its thread reuses them.
 */
#include "tests/power_failure/recorder/trace_output.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumbra::power_failure::recorder {
namespace {

// Starts at 1 because emit() reads a startSequence of 0 as not set.
std::atomic<uint64_t> nextSequence{1};
int traceFd = -1;
pthread_once_t traceOpened = PTHREAD_ONCE_INIT;
thread_local bool insideRecorder = false;

using OpenFunction = int (*)(const char*, int, ...);
using WritevFunction = ssize_t (*)(int, const iovec*, int);

// Runs once, through pthread_once. With the variable unset or empty, traceFd stays -1, which keeps
// recording() false.
void openTrace() {
    const char* path = std::getenv("LUMBRA_CALL_TRACE");
    if (path == nullptr || *path == '\0') return;
    // An open that led back into recording() would re-enter the pthread_once still running this
    // function, so the next definition is called directly.
    const auto realOpen = reinterpret_cast<OpenFunction>(nextFunction("open"));
    traceFd = realOpen(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// Sets the guard for the recorder's own work, so that nothing it calls is recorded.
class Inside {
public:
    // A flag, not a depth count: scopes must not nest on one thread, since the end of the inner
    // one would clear the guard for the outer.
    Inside() { insideRecorder = true; }
    ~Inside() { insideRecorder = false; }
};

size_t length(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

}  // namespace

void* nextFunction(const char* name) { return dlsym(RTLD_NEXT, name); }

bool recording() {
    if (insideRecorder) return false;
    pthread_once(&traceOpened, openTrace);
    return traceFd >= 0;
}

SavedErrno::SavedErrno() : value_(errno) {}
SavedErrno::~SavedErrno() { errno = value_; }

CallRecord::CallRecord(CallKind kind, const char* functionName) : function(functionName) {
    header.magic = kRecordMagic;
    header.kind = static_cast<uint16_t>(kind);
    header.fd = -1;
    header.processId = static_cast<uint32_t>(getpid());
}

// Reads errno, so it must run before anything else can change it.
void CallRecord::setResult(int64_t result) {
    header.result = result;
    header.error = result < 0 ? errno : 0;
}

namespace {

bool describe(CallRecord& record, const struct stat& status) {
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return false;
    record.header.device = status.st_dev;
    record.header.inode = status.st_ino;
    record.header.fileMode = status.st_mode;
    record.lastWriteTime = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

}  // namespace

bool CallRecord::describeFile(int fd) {
    Inside inside;
    header.fd = fd;
    struct stat status {};
    // The trace's own descriptor is turned away as well. header.fd is set even when the answer is
    // false.
    if (fd < 0 || fd == traceFd || fstat(fd, &status) != 0 || !describe(*this, status)) return false;
    // The file's present path, for messages and for comparing with other tracers' logs.
    if (path == nullptr) {
        // One buffer per thread: the next describeFile that fills in a path overwrites the text an
        // earlier record points to.
        thread_local char filePath[PATH_MAX + 1];
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        // readlink adds no terminator; the buffer's extra byte leaves room for it.
        const ssize_t length = readlink(link, filePath, PATH_MAX);
        if (length > 0) {
            filePath[length] = '\0';
            path = filePath;
        }
    }
    return true;
}

bool CallRecord::describePath(const char* target) {
    Inside inside;
    struct stat status {};
    if (target == nullptr || lstat(target, &status) != 0) return false;
    return describe(*this, status);
}

// If a sync starts as 5, another call returns as 6 and the sync is emitted as 7, its startSequence
// of 5 shows that call 6 may not be covered.
uint64_t syncStarts() { return nextSequence.fetch_add(1); }

void emit(CallRecord& record) {
    Inside inside;
    RecordHeader& header = record.header;
    header.sequence = nextSequence.fetch_add(1);
    if (header.startSequence == 0) header.startSequence = header.sequence;
    header.nameLength = static_cast<uint16_t>(length(record.function));
    header.pathLength = static_cast<uint32_t>(length(record.path));
    header.path2Length = static_cast<uint32_t>(length(record.path2));

    constexpr int kFixedParts = 4;
    constexpr int kMostParts = kFixedParts + 64;
    iovec parts[kMostParts];
    parts[0] = {&header, sizeof header};
    parts[1] = {const_cast<char*>(record.function), header.nameLength};
    parts[2] = {const_cast<char*>(record.path), header.pathLength};
    parts[3] = {const_cast<char*>(record.path2), header.path2Length};
    int count = kFixedParts;
    // The bytes actually written, which may end inside one of the caller's buffers. A call
    // with more buffers than fit here is cut there, and its record says how much it holds.
    uint64_t left = header.dataLength;
    uint64_t kept = 0;
    for (int i = 0; i < record.dataCount && left > 0 && count < kMostParts; ++i) {
        // With dataLength 10 and buffers of 6 and 8 bytes, this takes 6, then 4.
        const size_t take = record.data[i].iov_len < left ? record.data[i].iov_len : left;
        parts[count++] = {record.data[i].iov_base, take};
        left -= take;
        kept += take;
    }
    // parts[0] points at the header itself, so this correction reaches the file only because it
    // precedes the writev.
    header.dataLength = kept;
    static const auto realWritev = reinterpret_cast<WritevFunction>(nextFunction("writev"));
    if (realWritev(traceFd, parts, count) < 0) {
        // A trace with a hole would be checked as if the call never happened.
        static const char kMessage[] = "call recorder: cannot append to LUMBRA_CALL_TRACE\n";
        [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        std::abort();
    }
}

const char* absolutePath(int dirfd, const char* path, int slot) {
    // Two slots let a call with two paths hold both at once. Each has room for a base and a path
    // of PATH_MAX bytes, the slash and the terminator.
    thread_local char buffers[2][2 * PATH_MAX + 2];
    if (path == nullptr) return nullptr;
    if (path[0] == '/') return path;
    Inside inside;
    char* buffer = buffers[slot];
    ssize_t baseLength = -1;
    if (dirfd == AT_FDCWD) {
        if (getcwd(buffer, PATH_MAX) != nullptr) baseLength = static_cast<ssize_t>(std::strlen(buffer));
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        baseLength = readlink(link, buffer, PATH_MAX);
    }
    if (baseLength < 0) return path;  // left relative: the checker refuses it
    const size_t pathLength = std::strlen(path);
    if (pathLength > PATH_MAX) return path;
    // The slash lands where a terminator would be, so readlink's unterminated text needs none:
    // "/tmp/w" and "a" give "/tmp/w/a".
    buffer[baseLength] = '/';
    std::memcpy(buffer + baseLength + 1, path, pathLength + 1);
    return buffer;
}

}  // namespace lumbra::power_failure::recorder
