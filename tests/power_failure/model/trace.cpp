/*
 * Loads a recorded trace into memory and turns it into a sorted list of calls, and renders one
 * call as a line for messages. A cursor walks the bytes record by record: each fixed header gives
 * the lengths of the texts and data that follow it. A file that cannot be opened, a damaged header
 * or a record cut short ends in a TraceError, so a caller never gets part of a trace.
 */
#include "tests/power_failure/model/trace.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lumbra::power_failure {
namespace {

// Keeps a reference to the bytes, so they must outlive it. at_ never passes their size, which
// keeps the subtraction in read from wrapping.
class RecordCursor {
public:
    explicit RecordCursor(const std::vector<char>& bytes) : bytes_(bytes) {}

    bool atEnd() const { return at_ == bytes_.size(); }

    void read(void* into, size_t length) {
        if (length == 0) return;  // into may be the null data of an empty buffer
        // With 100 bytes and at_ at 96, a read of 8 throws, as only 4 are left. Adding length to
        // at_ instead could overflow on a damaged length.
        if (bytes_.size() - at_ < length) throw TraceError("the trace ends inside a record");
        std::memcpy(into, bytes_.data() + at_, length);
        at_ += length;
    }

    std::string text(size_t length) {
        std::string value(length, '\0');
        read(value.data(), length);
        return value;
    }

private:
    const std::vector<char>& bytes_;
    size_t at_ = 0;
};

// Works as a bound only while unfollowable has the highest value of the kinds; one numbered above
// it would be rejected as damage.
constexpr uint16_t kLastKind = static_cast<uint16_t>(CallKind::unfollowable);

}  // namespace

std::vector<TraceCall> readTrace(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw TraceError("cannot read the trace " + file.string());
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    RecordCursor cursor(bytes);
    std::vector<TraceCall> calls;
    while (!cursor.atEnd()) {
        RecordHeader header{};
        cursor.read(&header, sizeof header);
        if (header.magic != kRecordMagic || header.kind > kLastKind) {
            throw TraceError("record " + std::to_string(calls.size()) + " of the trace is damaged");
        }
        TraceCall call;
        call.kind = static_cast<CallKind>(header.kind);
        call.sequence = header.sequence;
        call.startSequence = header.startSequence;
        call.result = header.result;
        call.error = header.error;
        call.fd = header.fd;
        call.device = header.device;
        call.inode = header.inode;
        call.fileMode = header.fileMode;
        call.processId = header.processId;
        call.offset = header.offset;
        call.flags = header.flags;
        call.value = header.value;
        // These four reads follow the layout of the record, so their order cannot change: each
        // starts where the one before it ended.
        call.function = cursor.text(header.nameLength);
        call.path = cursor.text(header.pathLength);
        call.path2 = cursor.text(header.path2Length);
        call.data.resize(header.dataLength);
        cursor.read(call.data.data(), call.data.size());
        calls.push_back(std::move(call));
    }
    std::ranges::sort(calls, {}, &TraceCall::sequence);
    return calls;
}

// A write of 5 bytes to descriptor 3 may read "#7 write(fd 3, a.txt, 5 bytes at 0) = 5"; a failed
// call also gets the text of its error.
std::string describeCall(const TraceCall& call) {
    std::string text = "#" + std::to_string(call.sequence) + " " + call.function + "(";
    if (call.fd >= 0) text += "fd " + std::to_string(call.fd);
    if (!call.path.empty()) text += (call.fd >= 0 ? ", " : "") + call.path;
    if (!call.path2.empty()) text += " -> " + call.path2;
    if (call.kind == CallKind::write) {
        text += ", " + std::to_string(call.data.size()) + " bytes at " + std::to_string(call.offset);
    }
    text += ") = " + std::to_string(call.result);
    if (!call.succeeded()) text += " (" + std::string(std::strerror(call.error)) + ")";
    return text;
}

}  // namespace lumbra::power_failure
