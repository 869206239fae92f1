/*
 * Replays a recorded trace of file system calls against a model of one folder and builds the
 * contents that folder could show after a power failure. eventsOf puts the calls in order, follow
 * applies each event to the live names and files, and every change also becomes a numbered unit
 * that may or may not have reached the disk. A sync notes the unit count and the file contents
 * when it starts, and makes them durable only when it ends with success. pendingUnits lists what
 * is still undecided, and crashState takes one outcome for each listed unit, in the same order,
 * and lays the chosen ones over the durable state. A trace the model cannot represent ends in a
 * TraceError rather than in a wrong state.
 */
#include "tests/power_failure/model/crash_model.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>

#include <algorithm>
#include <filesystem>

namespace lumbra::power_failure {
namespace {

// Splits at each slash and keeps empty parts: "a/b" gives "a" and "b", "a/" gives "a" and "", and
// an empty string gives one empty part. Callers therefore strip trailing slashes and handle the
// root folder before they come here.
std::vector<std::string> split(const std::string& relative) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= relative.size();) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        parts.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Removes the units numbered below unitsBefore, which a finished sync has covered. A unit with
// exactly that number was made after the sync started, so it stays.
template <class Value>
void dropOlder(std::vector<Value>& units, uint64_t unitsBefore) {
    std::erase_if(units, [&](const Value& pending) { return pending.unit < unitsBefore; });
}

}  // namespace

// The events point into calls, so that vector must outlive them and must not be reallocated.
std::vector<TraceEvent> eventsOf(const std::vector<TraceCall>& calls) {
    std::vector<std::pair<uint64_t, TraceEvent>> numbered;
    numbered.reserve(calls.size() * 2);
    for (const TraceCall& call : calls) {
        // A call that took time gives two events, so that what happened in between falls between
        // them. With an fsync that starts at 5 and ends at 9 and a write at 7, the order is sync
        // start, write, sync end, and the write is not counted as covered by that fsync.
        if (call.startSequence < call.sequence) numbered.push_back({call.startSequence, {&call, true}});
        numbered.push_back({call.sequence, {&call, false}});
    }
    std::ranges::sort(numbered, {}, &std::pair<uint64_t, TraceEvent>::first);
    std::vector<TraceEvent> events;
    events.reserve(numbered.size());
    for (const auto& [number, event] : numbered) events.push_back(event);
    return events;
}

// The snapshot is taken as fully durable: the live state is filled from it and then copied to the
// durable side, with no units pending. kinds_ is indexed by InodeId, and its first element is the
// root folder.
CrashModel::CrashModel(const FolderSnapshot& initial, BlockPool& pool)
    : pool_(pool), root_(initial.root), device_(initial.device), kinds_{InodeKind::folder} {
    systemInodes_[{initial.device, initial.inode}] = kRootFolder;
    // A parent's path sorts before the paths inside it.
    for (const auto& [path, entry] : initial.entries) {
        const std::vector<std::string> parts = split(path);
        const std::optional<InodeId> parent = lookUp(std::span(parts).first(parts.size() - 1));
        if (!parent) throw TraceError("the folder of " + path + " was not read");
        // Two names with the same device and inode number are hard links and must share one
        // InodeId, or a write through one name would not show under the other.
        const auto known = systemInodes_.find({entry.device, entry.inode});
        const InodeId inode = known != systemInodes_.end()
                                  ? known->second
                                  : newInode(entry.folder ? InodeKind::folder : InodeKind::file);
        systemInodes_[{entry.device, entry.inode}] = inode;
        liveNames_.folders[*parent][parts.back()] = inode;
        if (!entry.folder) liveFiles_[inode] = fileHolding(pool_, entry.bytes, entry.lastWriteTime);
    }
    checkpointNames_ = liveNames_;
    durableFiles_ = liveFiles_;
}

// Gives nullopt for a path outside the folder and an empty list for the folder itself. The path is
// normalised as text, without asking the file system, because the trace describes a past state.
std::optional<std::vector<std::string>> CrashModel::partsUnderRoot(const std::string& path) const {
    if (path.empty() || path.front() != '/') throw TraceError("the trace holds a path it could not make absolute: " + path);
    std::string normal = std::filesystem::path(path).lexically_normal().generic_string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    if (normal == root_) return std::vector<std::string>{};
    // The slash is part of the comparison so that with a root of /t/a the path /t/ab does not
    // count as inside.
    if (!normal.starts_with(root_ + "/")) return std::nullopt;
    return split(normal.substr(root_.size() + 1));
}

// Walks the live names from the root. An empty list gives the root, and a missing part, or a file
// where a folder is needed, gives nullopt.
std::optional<InodeId> CrashModel::lookUp(std::span<const std::string> parts) const {
    InodeId at = kRootFolder;
    for (const std::string& part : parts) {
        const InodeId* next = kinds_[at] == InodeKind::folder ? liveNames_.find(at, part) : nullptr;
        if (next == nullptr) return std::nullopt;
        at = *next;
    }
    return at;
}

// The root has no parent within the model, so an empty list throws just as an unknown folder does.
InodeId CrashModel::parentOf(const TraceCall& call, std::span<const std::string> parts) const {
    const std::optional<InodeId> parent = parts.empty() ? std::nullopt : lookUp(parts.first(parts.size() - 1));
    if (!parent || kinds_[*parent] != InodeKind::folder) {
        throw TraceError(describeCall(call) + ": its folder is not one the model holds");
    }
    return *parent;
}

// Finds the file behind a descriptor by its system numbers, which still works after a rename or
// after its last name is gone. Callers mostly take nullopt to mean that the call does not concern
// the folder.
std::optional<InodeId> CrashModel::inodeOf(const TraceCall& call) const {
    const auto found = systemInodes_.find({call.device, call.inode});
    if (call.device != device_ || found == systemInodes_.end()) return std::nullopt;
    return found->second;
}

// Called once a call is known to concern the folder, failed calls included in several cases. The
// first such call fixes the process, and a call from another one throws.
void CrashModel::claim(const TraceCall& call) {
    ++callsOnFolder_;
    if (processId_ == 0) processId_ = call.processId;
    if (call.processId != processId_) {
        throw TraceError(describeCall(call) + ": a second process works in the folder, and the model follows one");
    }
}

// Ids are handed out in sequence and are not reused, unlike the system's inode numbers, so a
// removed file and a later one with the same system number stay apart.
InodeId CrashModel::newInode(InodeKind kind) {
    kinds_.push_back(kind);
    return static_cast<InodeId>(kinds_.size() - 1);
}

// Returns true when the event changed the live state or what is durable, so that the possible
// crash states may differ from before. Events must come in the order eventsOf gives, since each
// handler looks names and inodes up in the state left by the earlier ones.
bool CrashModel::follow(const TraceEvent& event) {
    const TraceCall& call = *event.call;
    if (event.syncStart) {
        syncStarts(call);
        return false;
    }
    switch (call.kind) {
        case CallKind::open:
            return followOpen(call);
        case CallKind::write:
            return followWrite(call);
        case CallKind::truncate:
            return call.succeeded() && followResize(call, static_cast<uint64_t>(call.value));
        case CallKind::allocate:
            return followAllocate(call);
        case CallKind::fsync:
        case CallKind::fdatasync:
        case CallKind::syncfs:
        case CallKind::sync:
            return syncEnds(call);
        case CallKind::rename:
            return followRename(call);
        case CallKind::link:
            return followLink(call);
        case CallKind::unlink:
        case CallKind::rmdir:
            return followRemoval(call);
        case CallKind::mkdir:
            return followMkdir(call);
        case CallKind::setTimes:
            return followTimes(call);
        case CallKind::symlink:
            if (call.succeeded() && partsUnderRoot(call.path2)) {
                throw TraceError(describeCall(call) + ": a symbolic link in the folder, which the model cannot hold");
            }
            return false;
        // Throws without looking at the call's success.
        case CallKind::unfollowable:
            if (inodeOf(call) || (!call.path.empty() && partsUnderRoot(call.path))) {
                throw TraceError(describeCall(call) + ": writes to a file of the folder in a way the trace cannot follow");
            }
            return false;
        // Neither call makes anything durable here: sync_file_range gives no promise about
        // metadata, so its units stay pending and the call is only counted.
        case CallKind::close:
        case CallKind::syncFileRange:
            if (inodeOf(call)) claim(call);
            return false;
    }
    return false;
}

// Ties the system's inode number to a model file, which later calls on the descriptor depend on.
// Only creating a name or truncating to a different size returns true.
bool CrashModel::followOpen(const TraceCall& call) {
    if (!call.succeeded()) return false;
    const std::pair<uint64_t, uint64_t> system{call.device, call.inode};
    const auto parts = partsUnderRoot(call.path);
    if (!parts) {
        // The system may give the number of a file of ours that lost its last name and closed
        // to a new file elsewhere.
        if (const auto inode = inodeOf(call)) {
            // While a live name still leads to the inode, the number is still in use by our file,
            // reached through a path outside the folder, so the link must stay.
            const auto names = listNames(liveNames_, kinds_);
            if (std::ranges::none_of(names, [&](const auto& name) { return name.second == *inode; })) {
                systemInodes_.erase(system);
            }
        }
        return false;
    }
    claim(call);
    // O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared; a plain test for any
    // bit would also match an ordinary open of a folder. The file has no name until followLink
    // gives it one, so no name unit arises here.
    if ((call.flags & O_TMPFILE) == O_TMPFILE) {
        const InodeId file = newInode(InodeKind::file);
        liveFiles_[file] = {};
        systemInodes_[system] = file;
        return false;
    }
    if (const std::optional<InodeId> existing = lookUp(*parts)) {
        systemInodes_[system] = *existing;
        const bool truncates = (call.flags & O_TRUNC) != 0 && (call.flags & O_ACCMODE) != O_RDONLY;
        return kinds_[*existing] == InodeKind::file && truncates && followResize(call, 0);
    }
    if ((call.flags & O_CREAT) == 0) throw TraceError(describeCall(call) + ": opens a name the model does not hold");
    const InodeId parent = parentOf(call, *parts);
    const InodeId file = newInode(InodeKind::file);
    liveFiles_[file] = {};
    // Replaces an older entry if the system has reused the number of a removed file.
    systemInodes_[system] = file;
    changeNames(NameChange::added(parent, parts->back(), file));
    return true;
}

// Each block version and a changed size become units of their own, as a disk may keep one without
// the other. A write that yields two block versions and grows the file leaves three units, which
// makes 2 x 2 x 2 = 8 crash outcomes.
bool CrashModel::followWrite(const TraceCall& call) {
    const std::optional<InodeId> inode = inodeOf(call);
    if (!inode) return false;
    claim(call);
    if (!call.succeeded() || call.result == 0) return false;
    // A short write is fine as long as the record holds exactly the bytes that were written: a
    // result of 100 needs 100 bytes of data.
    if (call.data.size() != static_cast<uint64_t>(call.result)) {
        throw TraceError(describeCall(call) + ": the record holds only " + std::to_string(call.data.size()) +
                         " of the bytes written");
    }
    if (kinds_[*inode] != InodeKind::file) throw TraceError(describeCall(call) + ": writes to a folder");
    FileData& live = liveFiles_[*inode];
    const uint64_t sizeBefore = live.size;
    changeBlocks(*inode, writeBytes(pool_, live, static_cast<uint64_t>(call.offset), call.data));
    // The write moves the file's time to a moment the model does not know, so the time set earlier
    // no longer holds.
    live.lastWriteTime.reset();
    if (live.size != sizeBefore) changeSize(*inode, live.size);
    return true;
}

// Shared by truncate, by open with O_TRUNC and by an allocation that grows the file. An open is
// looked up by its path and is not claimed again, because followOpen has done that already. A call
// that leaves the size as it is creates no unit.
bool CrashModel::followResize(const TraceCall& call, uint64_t size) {
    const std::optional<InodeId> inode = call.kind == CallKind::open ? lookUp(*partsUnderRoot(call.path)) : inodeOf(call);
    if (!inode) return false;
    if (call.kind != CallKind::open) claim(call);
    FileData& live = liveFiles_[*inode];
    if (live.size == size) return false;
    // A block changed by the new size is a unit apart from the size, so a crash can keep either
    // without the other.
    if (const std::optional<BlockVersion> cut = resize(pool_, live, size)) changeBlocks(*inode, {*cut});
    live.lastWriteTime.reset();
    changeSize(*inode, size);
    return true;
}

bool CrashModel::followAllocate(const TraceCall& call) {
    const std::optional<InodeId> inode = inodeOf(call);
    if (!inode || !call.succeeded()) return false;
    if ((call.flags & ~int64_t{FALLOC_FL_KEEP_SIZE}) != 0) {
        throw TraceError(describeCall(call) + ": an allocation mode that changes contents, which the model does not follow");
    }
    // Only an allocation past the end changes what a reader sees. For a file of 6000 bytes, offset
    // 4096 and length 4096 end at 8192, so the size becomes 8192; with FALLOC_FL_KEEP_SIZE it
    // stays 6000.
    const uint64_t end = static_cast<uint64_t>(call.offset + call.value);
    if ((call.flags & FALLOC_FL_KEEP_SIZE) != 0 || end <= liveFiles_[*inode].size) {
        claim(call);
        return false;
    }
    return followResize(call, end);
}

// Both ends of a rename or exchange go into one NameChange and so into one unit: after a crash the
// whole move has happened or none of it. A move across the folder's edge throws, because the model
// knows only one side.
bool CrashModel::followRename(const TraceCall& call) {
    if (!call.succeeded()) return false;
    const auto from = partsUnderRoot(call.path);
    const auto to = partsUnderRoot(call.path2);
    if (!from && !to) return false;
    if (!from || !to) throw TraceError(describeCall(call) + ": moves a name across the edge of the folder");
    claim(call);
    if ((call.flags & RENAME_WHITEOUT) != 0) throw TraceError(describeCall(call) + ": a whiteout, which the model has not");
    const std::optional<InodeId> inode = lookUp(*from);
    if (!inode) throw TraceError(describeCall(call) + ": renames a name the model does not hold");
    const InodeId fromFolder = parentOf(call, *from);
    const InodeId toFolder = parentOf(call, *to);
    const std::optional<InodeId> target = lookUp(*to);
    if ((call.flags & RENAME_EXCHANGE) != 0) {
        if (!target) throw TraceError(describeCall(call) + ": exchanges with a name the model does not hold");
        changeNames(NameChange::exchanged(fromFolder, from->back(), *inode, toFolder, to->back(), *target));
        return true;
    }
    if (target == inode) return false;  // two names of one file: the system does nothing
    changeNames(NameChange::renamed(fromFolder, from->back(), *inode, toFolder, to->back()));
    return true;
}

bool CrashModel::followLink(const TraceCall& call) {
    if (!call.succeeded()) return false;
    const auto to = partsUnderRoot(call.path2);
    if (!to) return false;
    claim(call);
    // The descriptor's inode is tried first, since a file made with O_TMPFILE has no name to look
    // up.
    std::optional<InodeId> inode = inodeOf(call);
    if (!inode && !call.path.empty()) {
        if (const auto from = partsUnderRoot(call.path)) inode = lookUp(*from);
    }
    if (!inode) throw TraceError(describeCall(call) + ": links a file from outside the folder into it");
    changeNames(NameChange::added(parentOf(call, *to), to->back(), *inode));
    return true;
}

// Only the name goes. The file's contents and its inode entry stay, because an open descriptor may
// still write to it and a crash may bring the name back.
bool CrashModel::followRemoval(const TraceCall& call) {
    if (!call.succeeded()) return false;
    const auto parts = partsUnderRoot(call.path);
    if (!parts) return false;
    claim(call);
    const std::optional<InodeId> inode = lookUp(*parts);
    if (!inode || parts->empty()) throw TraceError(describeCall(call) + ": removes a name the model does not hold");
    changeNames(NameChange::removed(parentOf(call, *parts), parts->back(), *inode));
    return true;
}

bool CrashModel::followMkdir(const TraceCall& call) {
    if (!call.succeeded()) return false;
    const auto parts = partsUnderRoot(call.path);
    if (!parts) return false;
    claim(call);
    const InodeId parent = parentOf(call, *parts);
    const InodeId folder = newInode(InodeKind::folder);
    systemInodes_[{call.device, call.inode}] = folder;
    changeNames(NameChange::added(parent, parts->back(), folder));
    return true;
}

bool CrashModel::followTimes(const TraceCall& call) {
    const std::optional<InodeId> inode = inodeOf(call);
    if (!inode || !call.succeeded()) return false;
    claim(call);
    if ((call.flags & 1) == 0 || kinds_[*inode] != InodeKind::file) return false;
    liveFiles_[*inode].lastWriteTime = call.value;
    // The time is a pending unit like a size, so a crash can show the contents without the time.
    pending_[*inode].times.push_back({nextUnit_++, call.value});
    unitsChanged_ = true;
    return true;
}

// Notes what the sync will cover: units numbered below nextUnit_ and the file contents as they are
// now. Changes made while it runs get higher numbers and are not promised. The note is filed under
// the call's end sequence, where syncEnds looks for it; a sync that does not concern the folder
// leaves none.
void CrashModel::syncStarts(const TraceCall& call) {
    SyncStart start{nextUnit_, {}};
    switch (call.kind) {
        case CallKind::fsync:
        case CallKind::fdatasync: {
            const std::optional<InodeId> inode = inodeOf(call);
            if (!inode) return;
            // A folder has no contents to capture, but the note is still made, as its name changes
            // need the unit number.
            if (kinds_[*inode] == InodeKind::file) start.files[*inode] = liveFiles_[*inode];
            break;
        }
        case CallKind::syncfs:
            if (call.device != device_) return;
            start.files = liveFiles_;
            break;
        case CallKind::sync:
            start.files = liveFiles_;
            break;
        default:
            return;
    }
    syncsUnderWay_.emplace(call.sequence, std::move(start));
}

// The note is taken out even if the sync failed, and then nothing becomes durable. An fsync of a
// file covers the file but not its name, which stays pending until its folder or the whole file
// system is synced.
bool CrashModel::syncEnds(const TraceCall& call) {
    auto started = syncsUnderWay_.extract(call.sequence);
    if (started.empty()) return false;
    claim(call);
    if (!call.succeeded()) return false;
    const SyncStart& start = started.mapped();
    const auto namesReachDisk = [&](auto covers) {
        for (NameUnit& name : nameChanges_) {
            if (name.unit < start.unitsBefore && covers(name.change)) name.durable = true;
        }
    };
    if (call.kind == CallKind::fsync || call.kind == CallKind::fdatasync) {
        const InodeId inode = *inodeOf(call);
        if (kinds_[inode] == InodeKind::folder) {
            namesReachDisk([&](const NameChange& change) { return change.touches(inode); });
        } else {
            // fdatasync makes the blocks durable and leaves size and time units pending; fsync
            // covers all three.
            fileReachedDisk(inode, start.files.at(inode), start.unitsBefore, call.kind == CallKind::fsync);
        }
    } else {
        for (const auto& [inode, captured] : start.files) fileReachedDisk(inode, captured, start.unitsBefore, true);
        namesReachDisk([](const NameChange&) { return true; });
    }
    advanceCheckpoint();
    unitsChanged_ = true;
    return true;
}

// The live names change at once, while the unit waits in order for a sync. crashState relies on
// nameChanges_ being in the order the changes were made.
void CrashModel::changeNames(const NameChange& change) {
    change.applyTo(liveNames_);
    nameChanges_.push_back({change, nextUnit_++, false});
    unitsChanged_ = true;
}

void CrashModel::changeSize(InodeId inode, uint64_t size) {
    pending_[inode].sizes.push_back({nextUnit_++, size});
    unitsChanged_ = true;
}

// Several versions of one block can be pending together, oldest first; a crash leaves one of them
// or the durable block.
void CrashModel::changeBlocks(InodeId inode, const std::vector<BlockVersion>& versions) {
    for (const BlockVersion& version : versions) {
        pending_[inode].blocks[version.index].push_back({nextUnit_++, version.block});
    }
    unitsChanged_ = true;
}

// Takes the contents captured at the start of the sync, not the live ones. If the sync started
// with nextUnit_ at 12 and a write then made unit 12, the capture lacks that write and unit 12
// stays pending.
void CrashModel::fileReachedDisk(InodeId inode, const FileData& captured, uint64_t unitsBefore, bool metadataToo) {
    FileData& durable = durableFiles_[inode];
    if (metadataToo) {
        durable = captured;
    } else {
        durable.blocks = captured.blocks;
    }
    const auto pending = pending_.find(inode);
    if (pending == pending_.end()) return;
    PendingFile& file = pending->second;
    for (auto block = file.blocks.begin(); block != file.blocks.end();) {
        dropOlder(block->second, unitsBefore);
        block = block->second.empty() ? file.blocks.erase(block) : std::next(block);
    }
    if (metadataToo) {
        dropOlder(file.sizes, unitsBefore);
        dropOlder(file.times, unitsBefore);
    }
    if (file.blocks.empty() && file.sizes.empty() && file.times.empty()) pending_.erase(pending);
}

// Moves durable changes into the checkpoint only from the front, because later changes build on
// earlier ones. If the first change is pending and the second durable, both stay in the queue, and
// crashState always applies the second.
void CrashModel::advanceCheckpoint() {
    while (!nameChanges_.empty() && nameChanges_.front().durable) {
        nameChanges_.front().change.applyTo(checkpointNames_);
        nameChanges_.pop_front();
    }
}

// The order of this list is a contract with crashState and crashedFile, which read outcomes by
// position: pending names first, then for each file its sizes, times and blocks. The list is
// rebuilt only after unitsChanged_ is set, so each change to the units must set it. The returned
// reference shows the new list after the next rebuild.
const std::vector<PendingUnit>& CrashModel::pendingUnits() {
    if (!unitsChanged_) return units_;
    units_.clear();
    fileUnitStart_.clear();
    std::map<InodeId, std::string> pathOf;
    // emplace keeps the first path listed for a file with several hard links.
    for (const auto& [path, inode] : listNames(liveNames_, kinds_)) pathOf.emplace(inode, path);
    const auto nameOf = [&](InodeId inode) {
        const auto found = pathOf.find(inode);
        return found != pathOf.end() ? found->second : "unnamed file " + std::to_string(inode);
    };
    for (const NameUnit& name : nameChanges_) {
        if (!name.durable) units_.push_back({name.change.describe(), 2});
    }
    for (const auto& [inode, file] : pending_) {
        fileUnitStart_[inode] = units_.size();
        for (const auto& size : file.sizes) {
            units_.push_back({"size " + std::to_string(size.value) + " of " + nameOf(inode), 2});
        }
        for (size_t i = 0; i < file.times.size(); ++i) units_.push_back({"last-write time of " + nameOf(inode), 2});
        // A block has one choice more than it has pending versions: with three versions, outcome 0
        // keeps the durable block and 1 to 3 pick a version.
        for (const auto& [index, versions] : file.blocks) {
            units_.push_back({"block " + std::to_string(index) + " of " + nameOf(inode),
                              static_cast<uint32_t>(versions.size() + 1)});
        }
    }
    unitsChanged_ = false;
    return units_;
}

// Needs units_ to be current and one outcome for each unit, which crashState sees to. A file that
// was never synced starts out empty.
FileData CrashModel::crashedFile(InodeId inode, std::span<const uint32_t> outcomes) const {
    const auto durable = durableFiles_.find(inode);
    FileData file = durable != durableFiles_.end() ? durable->second : FileData{};
    const auto pending = pending_.find(inode);
    if (pending == pending_.end()) return file;
    // The units of a file are listed together, in the order walked here.
    size_t next = fileUnitStart_.at(inode);
    // Later sizes overwrite earlier ones. With pending sizes 100 and 200, outcomes 1 and 0 give
    // 100, outcomes 1 and 1 give 200, and two zeros keep the durable size.
    for (const auto& size : pending->second.sizes) {
        if (outcomes[next++] != 0) file.size = size.value;
    }
    for (const auto& time : pending->second.times) {
        if (outcomes[next++] != 0) file.lastWriteTime = time.value;
    }
    for (const auto& [index, versions] : pending->second.blocks) {
        const uint32_t outcome = outcomes[next++];
        if (file.blocks.size() <= index) file.blocks.resize(index + 1);
        if (outcome > 0) {
            file.blocks[index] = versions[outcome - 1].value;
        } else if (!file.blocks[index]) {
            file.blocks[index] = lostBlock();
        }
    }
    return file;
}

CrashState CrashModel::crashState(std::span<const uint32_t> outcomes) {
    // Brings units_ and fileUnitStart_ up to date before the outcomes are counted and read.
    pendingUnits();
    if (outcomes.size() != units_.size()) throw TraceError("a crash state needs one outcome per pending unit");
    Names names = checkpointNames_;
    size_t next = 0;
    for (const NameUnit& name : nameChanges_) {
        // A durable change applies without using up an outcome, because pendingUnits does not list
        // it; counting it here would shift every later outcome.
        if (name.durable || outcomes[next++] != 0) name.change.applyTo(names);
    }
    CrashState state;
    // Only files that still have a name appear, so the outcomes of an unnamed file make no
    // difference to the result.
    for (const auto& [path, inode] : listNames(names, kinds_)) {
        CrashState::Entry& entry = state.entries[path];
        entry.folder = kinds_[inode] == InodeKind::folder;
        if (!entry.folder) entry.file = crashedFile(inode, outcomes);
    }
    return state;
}

// The folder as running programs see it, with every change applied whether or not it has reached
// the disk.
CrashState CrashModel::liveState() const {
    CrashState state;
    for (const auto& [path, inode] : listNames(liveNames_, kinds_)) {
        CrashState::Entry& entry = state.entries[path];
        entry.folder = kinds_[inode] == InodeKind::folder;
        if (!entry.folder) entry.file = liveFiles_.at(inode);
    }
    return state;
}

}  // namespace lumbra::power_failure
