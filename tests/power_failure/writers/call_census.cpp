/*
 * Counts the successful file calls that touch a folder, by kind, from two sources: the recorder's
 * decoded trace and the logs strace wrote. Both counts use the same kind names, so they can be set
 * side by side. For that, the names given to the trace's kinds and those given to system calls
 * must stay in step, and both sides must apply the same rules on failed calls, on the folder and
 * on sync.
 */
#include "tests/power_failure/writers/call_census.h"

#include <fstream>

namespace lumbra::power_failure {
namespace {

// The text must match the values in kindOfSystemCall(), as with "times" for setTimes; a name
// changed on one side only would split one kind into two counts.
std::string kindName(CallKind kind) {
    switch (kind) {
        case CallKind::open: return "open";
        case CallKind::write: return "write";
        case CallKind::truncate: return "truncate";
        case CallKind::allocate: return "allocate";
        case CallKind::fsync: return "fsync";
        case CallKind::fdatasync: return "fdatasync";
        case CallKind::syncfs: return "syncfs";
        case CallKind::sync: return "sync";
        case CallKind::syncFileRange: return "sync_file_range";
        case CallKind::rename: return "rename";
        case CallKind::link: return "link";
        case CallKind::unlink: return "unlink";
        case CallKind::mkdir: return "mkdir";
        case CallKind::rmdir: return "rmdir";
        case CallKind::close: return "close";
        case CallKind::setTimes: return "times";
        case CallKind::symlink: return "symlink";
        case CallKind::unfollowable: return "unfollowable";
    }
    return "";
}

// The system calls behind each kind. Kernel copies, and writes through mappings or streams,
// which the recorder only flags, are not counted: strace does not see a mapping's writes either.
const std::map<std::string, std::string>& kindOfSystemCall() {
    static const std::map<std::string, std::string> kinds{
        {"open", "open"}, {"openat", "open"}, {"openat2", "open"}, {"creat", "open"},
        {"write", "write"}, {"pwrite64", "write"}, {"writev", "write"}, {"pwritev", "write"}, {"pwritev2", "write"},
        {"ftruncate", "truncate"}, {"truncate", "truncate"}, {"fallocate", "allocate"},
        {"fsync", "fsync"}, {"fdatasync", "fdatasync"}, {"syncfs", "syncfs"}, {"sync", "sync"},
        {"sync_file_range", "sync_file_range"},
        {"rename", "rename"}, {"renameat", "rename"}, {"renameat2", "rename"},
        {"link", "link"}, {"linkat", "link"}, {"symlink", "symlink"}, {"symlinkat", "symlink"},
        {"unlink", "unlink"}, {"unlinkat", "unlink"}, {"rmdir", "rmdir"}, {"mkdir", "mkdir"}, {"mkdirat", "mkdir"},
        {"utimensat", "times"}, {"utimes", "times"}, {"utime", "times"}, {"futimesat", "times"},
        {"close", "close"},
    };
    return kinds;
}

// The added slash keeps siblings out: "/tmp/ab" is not under "/tmp/a", while "/tmp/a/b" is.
bool under(const std::string& path, const std::string& folder) {
    return path == folder || path.starts_with(folder + "/");
}

// Whether a line of strace's names the folder or something in it: in a quoted path, or in the
// path -y shows after a descriptor.
bool namesFolder(const std::string& line, const std::string& folder) {
    // Every occurrence is tried, since an early one may be part of a longer name. For folder /w,
    // "/w2/a" fails on the 2 after it, but a later "/w/a" in the same line still matches.
    for (size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at + 1)) {
        const char before = at > 0 ? line[at - 1] : ' ';
        const char after = at + folder.size() < line.size() ? line[at + folder.size()] : ' ';
        if ((before == '"' || before == '<') && (after == '/' || after == '"' || after == '>')) return true;
    }
    return false;
}

}  // namespace

CallCensus censusOfTrace(const std::vector<TraceCall>& calls, const std::string& folder) {
    CallCensus census;
    for (const TraceCall& call : calls) {
        if (!call.succeeded() || call.kind == CallKind::unfollowable) continue;
        // A sync names no file, so it counts whatever the folder. A rename into or out of the
        // folder counts once, as either path is enough.
        if (call.kind == CallKind::sync || under(call.path, folder) || under(call.path2, folder)) {
            ++census[kindName(call.kind)];
        }
    }
    return census;
}

CallCensus censusOfStraceLog(const std::filesystem::path& log, const std::string& folder) {
    CallCensus census;
    // strace's -ff option writes one file per process, named after the log with a dot and the
    // process id; their counts are added together.
    const std::string prefix = log.filename().string() + ".";
    for (const auto& item : std::filesystem::directory_iterator(log.parent_path())) {
        if (!item.path().filename().string().starts_with(prefix)) continue;
        std::ifstream lines(item.path());
        for (std::string line; std::getline(lines, line);) {
            const size_t open = line.find('(');
            // Searched from the right because a quoted argument may hold the same text. The result
            // begins 4 characters on, and -1 there marks a failed call, which is skipped.
            const size_t result = line.rfind(") = ");
            if (open == std::string::npos || result == std::string::npos || line.compare(result + 4, 2, "-1") == 0) continue;
            // The name is everything before the first parenthesis, so a timestamp or process id at
            // the start of the line would make the lookup miss.
            const auto kind = kindOfSystemCall().find(line.substr(0, open));
            if (kind == kindOfSystemCall().end()) continue;
            std::string name = kind->second;
            // unlinkat with this flag removes a folder, so it is counted as rmdir, not unlink.
            if (name == "unlink" && line.find("AT_REMOVEDIR") != std::string::npos) name = "rmdir";
            if (name == "sync" || namesFolder(line, folder)) ++census[name];
        }
    }
    return census;
}

}  // namespace lumbra::power_failure
