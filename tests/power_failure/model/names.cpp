/*
 * Looks up, changes and lists a tree of names, kept as one map of names per folder. A NameChange
 * comes from one of four factories, and applyTo replays it on whichever Names it is given,
 * tolerating names and folders that are not there. listNames turns the outcome into full paths by
 * walking from the root.
 */
#include "tests/power_failure/model/names.h"

#include <set>
#include <vector>

namespace lumbra::power_failure {

// Null both for a folder without a map and for a name not in it. The pointer leads into the map,
// so it is good only while that name stays there.
const InodeId* Names::find(InodeId folder, const std::string& name) const {
    const auto entries = folders.find(folder);
    if (entries == folders.end()) return nullptr;
    const auto entry = entries->second.find(name);
    return entry == entries->second.end() ? nullptr : &entry->second;
}

NameChange NameChange::added(InodeId folder, std::string name, InodeId inode) {
    return {Kind::add, folder, std::move(name), inode, kRootFolder, {}, kRootFolder};
}

NameChange NameChange::removed(InodeId folder, std::string name, InodeId inode) {
    return {Kind::remove, folder, std::move(name), inode, kRootFolder, {}, kRootFolder};
}

NameChange NameChange::renamed(InodeId folder, std::string name, InodeId inode, InodeId toFolder, std::string toName) {
    return {Kind::rename, folder, std::move(name), inode, toFolder, std::move(toName), kRootFolder};
}

NameChange NameChange::exchanged(InodeId folder, std::string name, InodeId inode, InodeId toFolder,
                                 std::string toName, InodeId otherInode) {
    return {Kind::exchange, folder, std::move(name), inode, toFolder, std::move(toName), otherInode};
}

void NameChange::applyTo(Names& names) const {
    // Erases only a matching name: removing "a" of inode 3 leaves it alone if "a" now leads to
    // inode 7.
    const auto removeIfLeadsTo = [&](InodeId from, const std::string& entry, InodeId to) {
        auto& entries = names.folders[from];
        if (const auto found = entries.find(entry); found != entries.end() && found->second == to) entries.erase(found);
    };
    switch (kind) {
        case Kind::add:
            names.folders[folder][name] = inode;
            break;
        case Kind::remove:
            removeIfLeadsTo(folder, name, inode);
            break;
        case Kind::rename:
            removeIfLeadsTo(folder, name, inode);
            // Set after the removal, so a rename of a name to itself keeps it. It happens even if
            // the old name was not found, and replaces whatever the new name led to.
            names.folders[toFolder][toName] = inode;
            break;
        case Kind::exchange:
            // Both names are set outright from the recorded inodes, without looking at what they
            // lead to now.
            names.folders[folder][name] = otherInode;
            names.folders[toFolder][toName] = inode;
            break;
    }
}

std::string NameChange::describe() const {
    switch (kind) {
        case Kind::add:
            return "name " + name + " made";
        case Kind::remove:
            return "name " + name + " removed";
        case Kind::rename:
            return "rename of " + name + " to " + toName;
        case Kind::exchange:
            return "exchange of " + name + " and " + toName;
    }
    return "";
}

std::map<std::string, InodeId> listNames(const Names& names, std::span<const InodeKind> kinds) {
    std::map<std::string, InodeId> listing;
    // The root counts as visited from the start, so a cycle of folders, even one back to the root,
    // ends the walk.
    std::set<InodeId> visited{kRootFolder};
    std::vector<std::pair<std::string, InodeId>> folders{{"", kRootFolder}};
    while (!folders.empty()) {
        // Copies the pair, because pop_back destroys the element.
        const auto [prefix, folder] = folders.back();
        folders.pop_back();
        const auto entries = names.folders.find(folder);
        if (entries == names.folders.end()) continue;
        for (const auto& [name, inode] : entries->second) {
            const std::string path = prefix + name;
            // kinds is indexed unchecked and must cover every inode the names lead to.
            if (kinds[inode] == InodeKind::folder) {
                // Skips only a folder's further paths; a file with two names is listed under both.
                if (!visited.insert(inode).second) continue;
                folders.emplace_back(path + "/", inode);
            }
            listing.emplace(path, inode);
        }
    }
    return listing;
}

}  // namespace lumbra::power_failure
