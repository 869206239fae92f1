// What a power failure may leave of a folder, computed from the recorded calls of one run.
//
// The model
// ---------
// The folder starts as it was read before the run, all of it on disk. The calls are followed
// in the order of their numbers on an in-memory file system of files, folders and names, and
// each call that changes something makes units, each of which a power failure keeps or loses
// independently of every other:
//   - a name change, whole: a name made (a create, mkdir, link), removed (unlink, rmdir) or
//     moved (rename, with any renameat2 flags; across folders too; one over an existing name
//     replaces it in the same unit);
//   - a size change (a write past the end, a truncation, an allocation);
//   - a last-write time set by the program;
//   - the data of each 4 KiB block a write touched: a block written several times since it
//     last reached the disk holds, after a power failure, its durable contents or any one of
//     the versions it went through.
// A unit is on disk for good once a completed sync covers it:
//   - fsync(fd): the file's blocks, size and time (not its names);
//   - fdatasync(fd): the file's blocks only;
//   - fsync of a folder's fd: every name change in that folder (a rename between two folders
//     counts for both);
//   - syncfs(fd), sync(): every unit of the file system.
// A sync covers only the calls that returned before it started: it takes a number when it
// starts and another when it ends, and a crash between the two finds nothing of it done.
// sync_file_range, close and everything else make nothing durable.
//
// A crash point follows every call that changed the folder. The states at a crash point are
// the durable units together with every combination of the others, applied in the order of
// the calls. A state can therefore hold what no single moment of the run held (a rename
// without the creation before it, block 2 of a file without block 1), as a file system that
// writes its caches back in any order may leave it. Bytes whose write did not reach the disk
// read as lost (they equal nothing); a hole the program never wrote reads as zeros.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/power_failure/model/file_data.h"
#include "tests/power_failure/model/folder_snapshot.h"
#include "tests/power_failure/model/names.h"
#include "tests/power_failure/model/trace.h"

namespace lumbra::power_failure {

// A call of the trace at its number, or the start of a sync at the number it took then.
struct TraceEvent {
    const TraceCall* call;
    bool syncStart;
};
std::vector<TraceEvent> eventsOf(const std::vector<TraceCall>& calls);

// The folder as a power failure leaves it: every name under the root.
struct CrashState {
    struct Entry {
        bool folder = false;
        FileData file;
    };
    std::map<std::string, Entry> entries;  // by path relative to the root ("a/b.txt")
};

// One thing a power failure decides at a crash point, and how many outcomes it has: outcome 0
// is "did not reach the disk"; a block has one outcome more for each version it went through.
struct PendingUnit {
    std::string description;
    uint32_t outcomes;
};

class CrashModel {
public:
    // pool: where the model's blocks are made; models that share one share equal blocks.
    CrashModel(const FolderSnapshot& initial, BlockPool& pool);

    // Follows one event. True when it changed what a power failure may leave; a TraceError
    // when the call cannot be followed (a write the trace does not hold byte for byte, a name
    // taken into the folder from outside, a second process writing there).
    bool follow(const TraceEvent& event);

    // How many calls concerned the folder so far.
    uint64_t callsOnFolder() const { return callsOnFolder_; }

    // The units a power failure decides now, in the order crashState() takes its outcomes.
    const std::vector<PendingUnit>& pendingUnits();
    CrashState crashState(std::span<const uint32_t> outcomes);
    // Everything the calls did: what the run left, if the trace misses nothing.
    CrashState liveState() const;

private:
    struct NameUnit {
        NameChange change;
        uint64_t unit;
        bool durable;
    };
    template <class Value>
    struct Pending {
        uint64_t unit;
        Value value;
    };
    struct PendingFile {
        std::map<uint64_t, std::vector<Pending<BlockRef>>> blocks;
        std::vector<Pending<uint64_t>> sizes;
        std::vector<Pending<int64_t>> times;
    };
    // What a sync will make durable, taken when it starts.
    struct SyncStart {
        uint64_t unitsBefore;
        std::map<InodeId, FileData> files;
    };

    std::optional<std::vector<std::string>> partsUnderRoot(const std::string& path) const;
    std::optional<InodeId> lookUp(std::span<const std::string> parts) const;
    // The folder that holds the last part, which must be known when the call concerns the root.
    InodeId parentOf(const TraceCall& call, std::span<const std::string> parts) const;
    std::optional<InodeId> inodeOf(const TraceCall& call) const;
    void claim(const TraceCall& call);
    InodeId newInode(InodeKind kind);

    bool followOpen(const TraceCall& call);
    bool followWrite(const TraceCall& call);
    bool followResize(const TraceCall& call, uint64_t size);
    bool followAllocate(const TraceCall& call);
    bool followRename(const TraceCall& call);
    bool followLink(const TraceCall& call);
    bool followRemoval(const TraceCall& call);
    bool followMkdir(const TraceCall& call);
    bool followTimes(const TraceCall& call);
    void syncStarts(const TraceCall& call);
    bool syncEnds(const TraceCall& call);

    void changeNames(const NameChange& change);
    void changeSize(InodeId inode, uint64_t size);
    void changeBlocks(InodeId inode, const std::vector<BlockVersion>& versions);
    // Units of the file older than unitsBefore are on disk now, as captured.
    void fileReachedDisk(InodeId inode, const FileData& captured, uint64_t unitsBefore, bool metadataToo);
    void advanceCheckpoint();
    FileData crashedFile(InodeId inode, std::span<const uint32_t> outcomes) const;

    BlockPool& pool_;
    std::string root_;
    uint64_t device_;
    uint32_t processId_ = 0;
    uint64_t callsOnFolder_ = 0;
    std::vector<InodeKind> kinds_;
    std::map<std::pair<uint64_t, uint64_t>, InodeId> systemInodes_;  // (device, inode) -> ours

    Names liveNames_;
    std::map<InodeId, FileData> liveFiles_;

    Names checkpointNames_;            // every name change before nameChanges_ applied
    std::deque<NameUnit> nameChanges_;  // since the checkpoint, some durable
    std::map<InodeId, FileData> durableFiles_;
    std::map<InodeId, PendingFile> pending_;
    std::map<uint64_t, SyncStart> syncsUnderWay_;  // by the sync's call number
    uint64_t nextUnit_ = 0;

    // The pending units in crashState()'s order: the name changes not on disk, then each
    // file's sizes, times and blocks.
    bool unitsChanged_ = true;
    std::vector<PendingUnit> units_;
    std::map<InodeId, size_t> fileUnitStart_;  // where a file's units begin in units_
};

}  // namespace lumbra::power_failure
