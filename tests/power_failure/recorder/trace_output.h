// The call recorder's side of the trace: numbering calls and appending their records.
//
// Everything here may run on any thread at once, and allocates nothing, so that a call made
// from anywhere in the traced program (a signal handler included) can be recorded. Records go
// to the file that LUMBRA_CALL_TRACE names, each with one writev on a file opened for appending,
// which the kernel never interleaves; without the variable nothing is recorded.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstdint>

#include "tests/power_failure/trace_record.h"

namespace lumbra::power_failure::recorder {

// The C library's own function of that name, the one the traced program would have called.
void* nextFunction(const char* name);

// Whether calls are recorded here: the trace is open and this thread is not inside the
// recorder already.
bool recording();

// A call being recorded: the header is filled in piece by piece, then emitted.
struct CallRecord {
    RecordHeader header{};
    const char* function = "";
    const char* path = nullptr;
    const char* path2 = nullptr;
    const iovec* data = nullptr;  // the bytes written, data[0..dataCount) up to header.dataLength
    int dataCount = 0;

    int64_t lastWriteTime = 0;  // of the file described, ns since 1970

    CallRecord(CallKind kind, const char* functionName);
    // The call's result; errno too when it failed (result -1).
    void setResult(int64_t result);
    // Records the file that fd refers to; false when it is neither a regular file nor a folder
    // (a terminal, a pipe), whose calls concern no file.
    bool describeFile(int fd);
    // The same for the file that path names now (not following a last link).
    bool describePath(const char* absolutePath);
};

// Numbers the start of a sync: it covers the calls numbered below.
uint64_t syncStarts();
// Numbers the call and appends its record (a sync's startSequence set by syncStarts, else 0).
void emit(CallRecord& record);

// A path as the call meant it, made absolute against the current folder or the folder that
// dirfd refers to, in one of the calling thread's buffers (slot 0 or 1).
const char* absolutePath(int dirfd, const char* path, int slot);

// The errno of a call, kept across the recorder's own calls.
class SavedErrno {
public:
    SavedErrno();
    ~SavedErrno();
    int value() const { return value_; }

private:
    int value_;
};

}  // namespace lumbra::power_failure::recorder
