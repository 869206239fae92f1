// The C library's file calls, taken over by LD_PRELOAD: each calls the library's own function
// and records what it did (trace_record.h). Every entry point through which a program can
// create, write, size, sync, name or remove a file is here, including the C library's own
// aliases and the checked variants that _FORTIFY_SOURCE builds call (__open_2 and kin):
// a call the C library makes internally (fopen's open, remove's unlink) never reaches a
// symbol of ours, so such functions are taken over whole. Writes that cannot be followed
// byte for byte (a shared writable mapping, a stdio stream opened for writing, kernel copies)
// are recorded as such, for the checker to refuse.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "tests/power_failure/recorder/checked_opens.h"
#include "tests/power_failure/recorder/trace_output.h"

using namespace lumbra::power_failure;
using namespace lumbra::power_failure::recorder;

namespace {

// Puts a wrapper in front of each file call, which finds the C library's function with NEXT, calls
// it with the same arguments and returns its result unchanged. The record helpers turn the outcome
// into a CallRecord and emit it, or do nothing more while recording() is false. The order around
// the real call matters: removals and closes are described before it, since the name or descriptor
// is gone afterwards, and syncs take a number before it. The other calls are recorded from what
// they left behind.
template <class Function>
Function next(const char* name) {
    // The type comes from the header's own declaration through decltype in NEXT, so the compiler
    // checks each wrapper's call of real against that signature.
    return reinterpret_cast<Function>(nextFunction(name));
}

// The library's function of the same name as the one that uses it, looked up once.
#define NEXT(function) static const auto real = next<decltype(&::function)>(#function)

// O_TMPFILE includes the bit of O_DIRECTORY, so all its bits are compared. A test for any common
// bit would take a plain O_RDONLY | O_DIRECTORY open for one that carries a mode.
bool needsMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// Reads the optional argument only when the flags promise it, because reading one that was not
// passed is undefined. Otherwise the real call gets 0, which it ignores.
mode_t modeArgument(int flags, va_list arguments) {
    return needsMode(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Failed opens leave no record. The file is described through the new descriptor, not through the
// path, which could already lead to another file.
void recordOpen(const char* function, int dirfd, const char* path, int flags, int fd) {
    if (fd < 0 || !recording()) return;
    SavedErrno saved;
    CallRecord record(CallKind::open, function);
    record.setResult(fd);
    record.header.flags = flags;
    record.path = absolutePath(dirfd, path, 0);
    if (record.describeFile(fd)) emit(record);
}

// offset: where the bytes went; -1 for the descriptor's own position, which has moved past them.
void recordWrite(const char* function, int fd, ssize_t result, int64_t offset, const iovec* buffers, int count) {
    if (!recording()) return;
    SavedErrno saved;
    CallRecord record(CallKind::write, function);
    record.setResult(result);
    // Only regular files count, so output to a terminal, a pipe or a socket leaves no trace. A
    // failed write to a regular file is still recorded, with its result but no data.
    if (!record.describeFile(fd) || !S_ISREG(record.header.fileMode)) return;
    if (result > 0) {
        // The position has already moved, so the start is found backwards: 6 bytes that leave it
        // at 5006 began at 5000. This holds for descriptors opened with O_APPEND too, whose
        // position ends up behind the appended bytes. It needs the position untouched since the
        // write.
        if (offset < 0) offset = lseek(fd, 0, SEEK_CUR) - result;
        record.header.offset = offset;
        // The length is what the call wrote, not the sum of the buffers. If pieces of 5 and 1
        // bytes end in a short write of 3, the record says 3, and only that many bytes of the
        // buffers belong to it.
        record.header.dataLength = static_cast<uint64_t>(result);
        record.data = buffers;
        record.dataCount = count;
    }
    emit(record);
}

// Wraps a plain buffer as a list of one. A failed call gets length 0, because -1 cast to size_t
// would be a huge length. The list lives on this stack frame, which lasts until the record is
// emitted.
void recordWrite(const char* function, int fd, ssize_t result, int64_t offset, const void* buffer) {
    const iovec single{const_cast<void*>(buffer), result > 0 ? static_cast<size_t>(result) : 0};
    recordWrite(function, fd, result, offset, &single, 1);
}

// Serves calls with different arguments through the same three fields: for an allocation, flags
// holds the mode and value the length. Failures are passed on as well, with their result.
void recordFileCall(CallKind kind, const char* function, int fd, int64_t result, int64_t flags,
                    int64_t offset, int64_t value) {
    if (!recording()) return;
    SavedErrno saved;
    CallRecord record(kind, function);
    record.setResult(result);
    record.header.flags = flags;
    record.header.offset = offset;
    record.header.value = value;
    if (record.describeFile(fd)) emit(record);
}

// Does not ask recording() itself: callers do so first, which also spares them building the
// absolute path for nothing. The path is described after the call, so it must exist by then.
void recordPathCall(CallKind kind, const char* function, const char* absolute, int64_t result, int64_t value) {
    SavedErrno saved;
    CallRecord record(kind, function);
    record.setResult(result);
    record.path = absolute;
    record.header.value = value;
    if (record.describePath(absolute)) emit(record);
}

// A sync: numbered when it starts, recorded when it ends.
template <class Call>
int recordedSync(CallKind kind, const char* function, int fd, Call call) {
    if (!recording()) return call();
    // The number has to be taken before the call. Whatever is recorded between it and the end of
    // the sync happened while the sync was running, and the sync cannot be assumed to cover it.
    const uint64_t start = syncStarts();
    const int result = call();
    SavedErrno saved;
    CallRecord record(kind, function);
    record.setResult(result);
    record.header.startSequence = start;
    // sync() passes -1 because it concerns no single file. The answer of describeFile is not used
    // here, so a sync is recorded even if its descriptor cannot be described.
    if (fd >= 0) record.describeFile(fd);
    emit(record);
    return result;
}

void recordNameChange(CallKind kind, const char* function, int fromDir, const char* from, int toDir,
                      const char* to, int64_t flags, int result) {
    if (!recording()) return;
    SavedErrno saved;
    CallRecord record(kind, function);
    record.setResult(result);
    record.header.flags = flags;
    // The record holds both paths at once, so they are asked for with different last arguments, 0
    // and 1.
    record.path = absolutePath(fromDir, from, 0);
    record.path2 = absolutePath(toDir, to, 1);
    // After success the new name leads to the file that was moved or linked. After a failure it
    // may lead to nothing or to an unrelated file, so the record goes out without a description.
    if (result == 0) record.describePath(record.path2);
    emit(record);
}

// unlink and rmdir: the file is described before it goes.
template <class Call>
int recordedRemoval(CallKind kind, const char* function, int dirfd, const char* path, Call call) {
    if (!recording()) return call();
    CallRecord record(kind, function);
    record.path = absolutePath(dirfd, path, 0);
    // Once the call has succeeded the path names nothing, so this cannot move below it. A failed
    // removal is recorded too, with its result.
    record.describePath(record.path);
    const int result = call();
    // Created after the call, unlike in the helpers that only record, so that the errno it meets
    // is the one the removal left.
    SavedErrno saved;
    record.setResult(result);
    emit(record);
    return result;
}

// Only successful calls are recorded. A null path means that dirfd is the file itself, as with
// futimens.
void recordTimes(const char* function, int dirfd, const char* path, bool setsLastWrite, int result) {
    if (result != 0 || !recording()) return;
    SavedErrno saved;
    CallRecord record(CallKind::setTimes, function);
    record.setResult(result);
    record.header.flags = setsLastWrite ? 1 : 0;
    bool described = false;
    if (path == nullptr) {
        described = record.describeFile(dirfd);
    } else {
        record.path = absolutePath(dirfd, path, 0);
        described = record.describePath(record.path);
    }
    // The time is taken from the file as described after the call, not from the arguments. They
    // may be null or ask for the current time, and the file system may store a coarser value.
    record.header.value = record.lastWriteTime;
    if (described) emit(record);
}

// Null times mean now for both. UTIME_OMIT in the second entry leaves the last write time alone,
// so a call that sets just the access time gives false; UTIME_NOW still counts as setting it.
bool setsLastWrite(const timespec* times) { return times == nullptr || times[1].tv_nsec != UTIME_OMIT; }

// close and closedir: the file is described while the descriptor is still open.
template <class Call>
int recordedClose(const char* function, int fd, Call call) {
    if (!recording()) return call();
    CallRecord record(CallKind::close, function);
    // After the close the number means nothing, or already belongs to a file opened by another
    // thread. A descriptor that cannot be described, such as -1, is still closed but not recorded.
    const bool file = record.describeFile(fd);
    const int result = call();
    if (file) {
        SavedErrno saved;
        record.setResult(result);
        emit(record);
    }
    return result;
}

// posix_fallocate answers with an error number instead of setting errno.
template <class Call>
int recordedPosixAllocate(const char* function, int fd, int64_t offset, int64_t length, Call call) {
    // While recording, errno carries the error, so that recordFileCall sees the usual form: a
    // result of -1 with the reason in errno. The caller's errno is put back afterwards, since
    // posix_fallocate reports only through its return value.
    const int before = errno;
    const int error = call();
    errno = error;
    recordFileCall(CallKind::allocate, function, fd, error == 0 ? 0 : -1, 0, offset, length);
    errno = before;
    return error;
}

// Says only that the file changed in a way the trace cannot give, without offset or data. Other
// targets than regular files are dropped, so a sendfile to a socket or a splice into a pipe is not
// flagged.
void recordUnfollowable(const char* function, int fd, const char* path) {
    if (!recording()) return;
    SavedErrno saved;
    CallRecord record(CallKind::unfollowable, function);
    record.path = path;
    if (record.describeFile(fd) && S_ISREG(record.header.fileMode)) emit(record);
}

// A shared writable mapping writes the file behind the trace's back.
void* recordMapping(const char* function, void* mapped, int protection, int flags, int fd) {
    // A private mapping keeps its changes to itself, and an anonymous one has no descriptor, so
    // neither is flagged. The record is made when the mapping is, whether or not a byte is ever
    // stored through it.
    if (mapped != MAP_FAILED && (protection & PROT_WRITE) != 0 && (flags & MAP_SHARED) != 0 && fd >= 0) {
        recordUnfollowable(function, fd, nullptr);
    }
    return mapped;
}

// RWF_APPEND puts the bytes at the end whatever the offset says, and leaves the position as
// it was: where they went is not known here.
void recordWriteWithFlags(const char* function, int fd, ssize_t result, int64_t offset, const iovec* buffers,
                          int count, int flags) {
    if ((flags & RWF_APPEND) != 0) {
        recordUnfollowable(function, fd, nullptr);
    } else {
        // An offset of -1 asks these calls for the descriptor's own position, and recordWrite
        // reads -1 in the same way, so it can be passed on as it is.
        recordWrite(function, fd, result, offset, buffers, count);
    }
}

void recordSymlink(const char* function, const char* target, int dirfd, const char* path, int result) {
    if (!recording()) return;
    SavedErrno saved;
    CallRecord record(CallKind::symlink, function);
    record.setResult(result);
    // The target is recorded as the caller wrote it. It is only text in the link, relative to the
    // link's own folder, and need not exist; only the link's path is made absolute.
    record.path = target;
    record.path2 = absolutePath(dirfd, path, 1);
    emit(record);
}

// Looks anywhere in the mode, because "r+" and "rb+" open for writing as well, while "r" and "rb"
// do not.
bool writesThroughStream(const char* mode) {
    return mode != nullptr && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'));
}

FILE* recordStream(const char* function, const char* path, const char* mode, FILE* stream) {
    if (stream != nullptr && writesThroughStream(mode)) {
        // Flagged when the stream is opened, since its later writes happen inside the C library
        // and pass no wrapper here.
        recordUnfollowable(function, fileno(stream), absolutePath(AT_FDCWD, path, 0));
    }
    return stream;
}

}  // namespace

// Only these functions leave the library, and they must: they stand in for the C library's.
#pragma GCC visibility push(default)
extern "C" {

// --- opening and creating

int open(const char* path, int flags, ...) {
    // The real open comes first, because the record needs the descriptor it returns. The wrappers
    // for the other variants of open keep the same order.
    NEXT(open);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    const int fd = real(path, flags, mode);
    recordOpen("open", AT_FDCWD, path, flags, fd);
    return fd;
}

int open64(const char* path, int flags, ...) {
    NEXT(open64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    const int fd = real(path, flags, mode);
    recordOpen("open64", AT_FDCWD, path, flags, fd);
    return fd;
}

int openat(int dirfd, const char* path, int flags, ...) {
    NEXT(openat);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    const int fd = real(dirfd, path, flags, mode);
    recordOpen("openat", dirfd, path, flags, fd);
    return fd;
}

int openat64(int dirfd, const char* path, int flags, ...) {
    NEXT(openat64);
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    const int fd = real(dirfd, path, flags, mode);
    recordOpen("openat64", dirfd, path, flags, fd);
    return fd;
}

// Has no mode to pass on: the checked variants are for calls without one, and the C library
// refuses flags that would need it. The same holds for the three that follow.
int __open_2(const char* path, int flags) {
    NEXT(__open_2);
    const int fd = real(path, flags);
    recordOpen("__open_2", AT_FDCWD, path, flags, fd);
    return fd;
}

int __open64_2(const char* path, int flags) {
    NEXT(__open64_2);
    const int fd = real(path, flags);
    recordOpen("__open64_2", AT_FDCWD, path, flags, fd);
    return fd;
}

int __openat_2(int dirfd, const char* path, int flags) {
    NEXT(__openat_2);
    const int fd = real(dirfd, path, flags);
    recordOpen("__openat_2", dirfd, path, flags, fd);
    return fd;
}

int __openat64_2(int dirfd, const char* path, int flags) {
    NEXT(__openat64_2);
    const int fd = real(dirfd, path, flags);
    recordOpen("__openat64_2", dirfd, path, flags, fd);
    return fd;
}

int creat(const char* path, mode_t mode) {
    NEXT(creat);
    const int fd = real(path, mode);
    // creat takes no flags, so the record gets those it stands for by definition. The checker then
    // sees the same as for an open that creates and empties the file.
    recordOpen("creat", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, fd);
    return fd;
}

int creat64(const char* path, mode_t mode) {
    NEXT(creat64);
    const int fd = real(path, mode);
    recordOpen("creat64", AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, fd);
    return fd;
}

int mkstemp(char* pattern) {
    NEXT(mkstemp);
    const int fd = real(pattern);
    // By now the call has replaced the X's in pattern, so the recorded path is the real name of
    // the new file. These flags are the ones every function of this family opens with.
    recordOpen("mkstemp", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL, fd);
    return fd;
}

int mkstemp64(char* pattern) {
    NEXT(mkstemp64);
    const int fd = real(pattern);
    recordOpen("mkstemp64", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL, fd);
    return fd;
}

int mkostemp(char* pattern, int flags) {
    NEXT(mkostemp);
    const int fd = real(pattern, flags);
    // The caller's flags, such as O_CLOEXEC, are added to the fixed ones.
    recordOpen("mkostemp", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL | flags, fd);
    return fd;
}

int mkostemp64(char* pattern, int flags) {
    NEXT(mkostemp64);
    const int fd = real(pattern, flags);
    recordOpen("mkostemp64", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL | flags, fd);
    return fd;
}

int mkstemps(char* pattern, int suffixLength) {
    NEXT(mkstemps);
    const int fd = real(pattern, suffixLength);
    // The suffix length needs no place in the record, as pattern already holds the full name with
    // its suffix.
    recordOpen("mkstemps", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL, fd);
    return fd;
}

int mkstemps64(char* pattern, int suffixLength) {
    NEXT(mkstemps64);
    const int fd = real(pattern, suffixLength);
    recordOpen("mkstemps64", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL, fd);
    return fd;
}

int mkostemps(char* pattern, int suffixLength, int flags) {
    NEXT(mkostemps);
    const int fd = real(pattern, suffixLength, flags);
    recordOpen("mkostemps", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL | flags, fd);
    return fd;
}

int mkostemps64(char* pattern, int suffixLength, int flags) {
    NEXT(mkostemps64);
    const int fd = real(pattern, suffixLength, flags);
    recordOpen("mkostemps64", AT_FDCWD, pattern, O_RDWR | O_CREAT | O_EXCL | flags, fd);
    return fd;
}

FILE* fopen(const char* path, const char* mode) {
    NEXT(fopen);
    // The stream is opened before its mode is looked at; one that failed to open or only reads is
    // returned without a record.
    return recordStream("fopen", path, mode, real(path, mode));
}

FILE* fopen64(const char* path, const char* mode) {
    NEXT(fopen64);
    return recordStream("fopen64", path, mode, real(path, mode));
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
    NEXT(freopen);
    return recordStream("freopen", path, mode, real(path, mode, stream));
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
    NEXT(freopen64);
    return recordStream("freopen64", path, mode, real(path, mode, stream));
}

// A listing opens its folder inside the C library, where no interposer sees the open: recorded
// here, so that every descriptor the trace later names has its opening in it.
DIR* opendir(const char* path) {
    NEXT(opendir);
    DIR* folder = real(path);
    // A listing that failed to open passes -1, which recordOpen ignores. The flags stand for what
    // a listing needs, as opendir takes none.
    recordOpen("opendir", AT_FDCWD, path, O_RDONLY | O_DIRECTORY, folder != nullptr ? dirfd(folder) : -1);
    return folder;
}

DIR* fdopendir(int fd) {
    NEXT(fdopendir);
    return real(fd);  // the descriptor's own open is recorded already
}

int closedir(DIR* folder) {
    NEXT(closedir);
    // dirfd is read here, before recordedClose runs the real call, which frees the folder object.
    return recordedClose("closedir", folder != nullptr ? dirfd(folder) : -1, [&] { return real(folder); });
}

int close(int fd) {
    NEXT(close);
    return recordedClose("close", fd, [&] { return real(fd); });
}

// --- writing

ssize_t write(int fd, const void* buffer, size_t count) {
    NEXT(write);
    const ssize_t result = real(fd, buffer, count);
    // The -1 tells recordWrite to work out the offset from the descriptor's position.
    recordWrite("write", fd, result, -1, buffer);
    return result;
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    NEXT(pwrite);
    const ssize_t result = real(fd, buffer, count, offset);
    // The position does not move in a positioned write, so the offset must come from the argument.
    recordWrite("pwrite", fd, result, offset, buffer);
    return result;
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    NEXT(pwrite64);
    const ssize_t result = real(fd, buffer, count, offset);
    recordWrite("pwrite64", fd, result, offset, buffer);
    return result;
}

ssize_t writev(int fd, const iovec* buffers, int count) {
    NEXT(writev);
    const ssize_t result = real(fd, buffers, count);
    recordWrite("writev", fd, result, -1, buffers, count);
    return result;
}

ssize_t pwritev(int fd, const iovec* buffers, int count, off_t offset) {
    NEXT(pwritev);
    const ssize_t result = real(fd, buffers, count, offset);
    recordWrite("pwritev", fd, result, offset, buffers, count);
    return result;
}

ssize_t pwritev64(int fd, const iovec* buffers, int count, off64_t offset) {
    NEXT(pwritev64);
    const ssize_t result = real(fd, buffers, count, offset);
    recordWrite("pwritev64", fd, result, offset, buffers, count);
    return result;
}

ssize_t pwritev2(int fd, const iovec* buffers, int count, off_t offset, int flags) {
    NEXT(pwritev2);
    const ssize_t result = real(fd, buffers, count, offset, flags);
    recordWriteWithFlags("pwritev2", fd, result, offset, buffers, count, flags);
    return result;
}

ssize_t pwritev64v2(int fd, const iovec* buffers, int count, off64_t offset, int flags) {
    NEXT(pwritev64v2);
    const ssize_t result = real(fd, buffers, count, offset, flags);
    recordWriteWithFlags("pwritev64v2", fd, result, offset, buffers, count, flags);
    return result;
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    NEXT(mmap);
    return recordMapping("mmap", real(address, length, protection, flags, fd, offset), protection, flags, fd);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off64_t offset) {
    NEXT(mmap64);
    return recordMapping("mmap64", real(address, length, protection, flags, fd, offset), protection, flags, fd);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length, unsigned flags) {
    NEXT(copy_file_range);
    const ssize_t result = real(in, inOffset, out, outOffset, length, flags);
    // A result of 0 or less copied nothing, so there is nothing to flag. The data moves inside the
    // kernel and never passes through a buffer that could be recorded.
    if (result > 0) recordUnfollowable("copy_file_range", out, nullptr);
    return result;
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    NEXT(sendfile);
    const ssize_t result = real(out, in, offset, count);
    // The target is the first descriptor here, while copy_file_range and splice name the source
    // first.
    if (result > 0) recordUnfollowable("sendfile", out, nullptr);
    return result;
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) {
    NEXT(sendfile64);
    const ssize_t result = real(out, in, offset, count);
    if (result > 0) recordUnfollowable("sendfile64", out, nullptr);
    return result;
}

ssize_t splice(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t length, unsigned flags) {
    NEXT(splice);
    const ssize_t result = real(in, inOffset, out, outOffset, length, flags);
    if (result > 0) recordUnfollowable("splice", out, nullptr);
    return result;
}

// --- sizes

int ftruncate(int fd, off_t length) {
    NEXT(ftruncate);
    const int result = real(fd, length);
    // The new length travels as value; the offset means nothing for a truncation and stays 0.
    recordFileCall(CallKind::truncate, "ftruncate", fd, result, 0, 0, length);
    return result;
}

int ftruncate64(int fd, off64_t length) {
    NEXT(ftruncate64);
    const int result = real(fd, length);
    recordFileCall(CallKind::truncate, "ftruncate64", fd, result, 0, 0, length);
    return result;
}

int truncate(const char* path, off_t length) {
    NEXT(truncate);
    const int result = real(path, length);
    // Asks recording() here because recordPathCall does not. Without the question the path would
    // be built, and the call recorded, even while recording is off.
    if (recording()) recordPathCall(CallKind::truncate, "truncate", absolutePath(AT_FDCWD, path, 0), result, length);
    return result;
}

int truncate64(const char* path, off64_t length) {
    NEXT(truncate64);
    const int result = real(path, length);
    if (recording()) recordPathCall(CallKind::truncate, "truncate64", absolutePath(AT_FDCWD, path, 0), result, length);
    return result;
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    NEXT(fallocate);
    const int result = real(fd, mode, offset, length);
    // The mode is kept as flags because it changes what the range means: 0 may extend the file,
    // while other modes keep its size or punch a hole.
    recordFileCall(CallKind::allocate, "fallocate", fd, result, mode, offset, length);
    return result;
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    NEXT(fallocate64);
    const int result = real(fd, mode, offset, length);
    recordFileCall(CallKind::allocate, "fallocate64", fd, result, mode, offset, length);
    return result;
}

int posix_fallocate(int fd, off_t offset, off_t length) {
    NEXT(posix_fallocate);
    return recordedPosixAllocate("posix_fallocate", fd, offset, length, [&] { return real(fd, offset, length); });
}

int posix_fallocate64(int fd, off64_t offset, off64_t length) {
    NEXT(posix_fallocate64);
    return recordedPosixAllocate("posix_fallocate64", fd, offset, length, [&] { return real(fd, offset, length); });
}

// --- syncs

int fsync(int fd) {
    NEXT(fsync);
    return recordedSync(CallKind::fsync, "fsync", fd, [&] { return real(fd); });
}

int fdatasync(int fd) {
    NEXT(fdatasync);
    return recordedSync(CallKind::fdatasync, "fdatasync", fd, [&] { return real(fd); });
}

int syncfs(int fd) {
    NEXT(syncfs);
    return recordedSync(CallKind::syncfs, "syncfs", fd, [&] { return real(fd); });
}

void sync() {
    NEXT(sync);
    // The real sync returns nothing, so the lambda supplies the 0 that recordedSync expects as a
    // result.
    recordedSync(CallKind::sync, "sync", -1, [&] {
        real();
        return 0;
    });
}

int sync_file_range(int fd, off64_t offset, off64_t length, unsigned flags) {
    NEXT(sync_file_range);
    const int result = real(fd, offset, length, flags);
    // Recorded under a kind of its own and without a start number, since it is weaker than the
    // syncs above: it writes out pages of the range but neither the file's metadata nor the
    // drive's cache.
    recordFileCall(CallKind::syncFileRange, "sync_file_range", fd, result, flags, offset, length);
    return result;
}

// --- names

int rename(const char* from, const char* to) {
    NEXT(rename);
    const int result = real(from, to);
    recordNameChange(CallKind::rename, "rename", AT_FDCWD, from, AT_FDCWD, to, 0, result);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    NEXT(renameat);
    const int result = real(fromDir, from, toDir, to);
    recordNameChange(CallKind::rename, "renameat", fromDir, from, toDir, to, 0, result);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    NEXT(renameat2);
    const int result = real(fromDir, from, toDir, to, flags);
    // The flags matter to whoever replays the trace: with RENAME_EXCHANGE both names remain and
    // swap their files, where a plain rename removes the old name.
    recordNameChange(CallKind::rename, "renameat2", fromDir, from, toDir, to, flags, result);
    return result;
}

int link(const char* from, const char* to) {
    NEXT(link);
    const int result = real(from, to);
    // A link has the same two paths as a rename; only the kind says that the old name stays.
    recordNameChange(CallKind::link, "link", AT_FDCWD, from, AT_FDCWD, to, 0, result);
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    NEXT(linkat);
    const int result = real(fromDir, from, toDir, to, flags);
    recordNameChange(CallKind::link, "linkat", fromDir, from, toDir, to, flags, result);
    return result;
}

int symlink(const char* target, const char* path) {
    NEXT(symlink);
    const int result = real(target, path);
    recordSymlink("symlink", target, AT_FDCWD, path, result);
    return result;
}

int symlinkat(const char* target, int dirfd, const char* path) {
    NEXT(symlinkat);
    const int result = real(target, dirfd, path);
    recordSymlink("symlinkat", target, dirfd, path, result);
    return result;
}

int unlink(const char* path) {
    NEXT(unlink);
    return recordedRemoval(CallKind::unlink, "unlink", AT_FDCWD, path, [&] { return real(path); });
}

int unlinkat(int dirfd, const char* path, int flags) {
    NEXT(unlinkat);
    // One call does the work of two, so the flag decides the kind, and the trace shows a removed
    // folder in the same way as rmdir does.
    const CallKind kind = (flags & AT_REMOVEDIR) != 0 ? CallKind::rmdir : CallKind::unlink;
    return recordedRemoval(kind, "unlinkat", dirfd, path, [&] { return real(dirfd, path, flags); });
}

int rmdir(const char* path) {
    NEXT(rmdir);
    return recordedRemoval(CallKind::rmdir, "rmdir", AT_FDCWD, path, [&] { return real(path); });
}

// remove() unlinks a file and removes a folder, inside the C library.
int remove(const char* path) {
    NEXT(remove);
    struct stat status {};
    // The kind must be known before the call, while the path still exists. lstat does not follow
    // links, so a symbolic link to a folder counts as a file, which is how remove treats it. If
    // lstat fails, the kind is unlink.
    const bool folder = lstat(path, &status) == 0 && S_ISDIR(status.st_mode);
    return recordedRemoval(folder ? CallKind::rmdir : CallKind::unlink, "remove", AT_FDCWD, path,
                           [&] { return real(path); });
}

int mkdir(const char* path, mode_t mode) {
    NEXT(mkdir);
    const int result = real(path, mode);
    // Only folders really made are recorded. The value is the mode asked for, before the process's
    // umask is applied.
    if (result == 0 && recording()) recordPathCall(CallKind::mkdir, "mkdir", absolutePath(AT_FDCWD, path, 0), result, mode);
    return result;
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    NEXT(mkdirat);
    const int result = real(dirfd, path, mode);
    if (result == 0 && recording()) recordPathCall(CallKind::mkdir, "mkdirat", absolutePath(dirfd, path, 0), result, mode);
    return result;
}

char* mkdtemp(char* pattern) {
    NEXT(mkdtemp);
    char* made = real(pattern);
    // made points at the filled-in pattern, so the path is the real name. mkdtemp takes no mode
    // and creates its folder with 0700, which is recorded as if it had been passed.
    if (made != nullptr && recording()) recordPathCall(CallKind::mkdir, "mkdtemp", absolutePath(AT_FDCWD, made, 0), 0, 0700);
    return made;
}

// --- times

int futimens(int fd, const timespec times[2]) {
    NEXT(futimens);
    const int result = real(fd, times);
    // The null path makes recordTimes describe the descriptor itself.
    recordTimes("futimens", fd, nullptr, setsLastWrite(times), result);
    return result;
}

int utimensat(int dirfd, const char* path, const timespec times[2], int flags) {
    NEXT(utimensat);
    const int result = real(dirfd, path, times, flags);
    recordTimes("utimensat", dirfd, path, setsLastWrite(times), result);
    return result;
}

int futimes(int fd, const timeval times[2]) {
    NEXT(futimes);
    const int result = real(fd, times);
    // The timeval form has no way to leave one of the times out, so the last write time is set by
    // every successful call. The same goes for the other timeval calls and for utime.
    recordTimes("futimes", fd, nullptr, true, result);
    return result;
}

int utimes(const char* path, const timeval times[2]) {
    NEXT(utimes);
    const int result = real(path, times);
    recordTimes("utimes", AT_FDCWD, path, true, result);
    return result;
}

int lutimes(const char* path, const timeval times[2]) {
    NEXT(lutimes);
    const int result = real(path, times);
    recordTimes("lutimes", AT_FDCWD, path, true, result);
    return result;
}

int futimesat(int dirfd, const char* path, const timeval times[2]) {
    NEXT(futimesat);
    const int result = real(dirfd, path, times);
    recordTimes("futimesat", dirfd, path, true, result);
    return result;
}

int utime(const char* path, const utimbuf* times) {
    NEXT(utime);
    const int result = real(path, times);
    recordTimes("utime", AT_FDCWD, path, true, result);
    return result;
}

}  // extern "C"
#pragma GCC visibility pop
