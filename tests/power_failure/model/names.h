// The folders of the model: which name in which folder leads to which file or folder.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace lumbra::power_failure {

// A file or folder of the model, whatever names it has (none, one, several).
using InodeId = uint32_t;
inline constexpr InodeId kRootFolder = 0;  // the folder the check watches
enum class InodeKind : uint8_t { file, folder };

struct Names {
    std::map<InodeId, std::map<std::string, InodeId>> folders;

    // The file or folder that name in folder leads to, if any.
    const InodeId* find(InodeId folder, const std::string& name) const;
};

// One change of names, as one call made it and as a power failure keeps it or not, whole.
// Each is stated by the inodes concerned, so that it means the same when some of the changes
// before it did not reach the disk: a removal removes the name only while it leads to that
// inode, a rename takes the file to its new name even where the old name never reached the disk.
struct NameChange {
    enum class Kind { add, remove, rename, exchange };
    Kind kind = Kind::add;
    InodeId folder = kRootFolder;  // add, remove; rename and exchange: the first name's folder
    std::string name;
    InodeId inode = kRootFolder;       // what the first name leads to (before, for rename)
    InodeId toFolder = kRootFolder;    // rename, exchange: the second name's folder
    std::string toName;
    InodeId otherInode = kRootFolder;  // exchange: what the second name led to

    static NameChange added(InodeId folder, std::string name, InodeId inode);
    static NameChange removed(InodeId folder, std::string name, InodeId inode);
    static NameChange renamed(InodeId folder, std::string name, InodeId inode, InodeId toFolder, std::string toName);
    static NameChange exchanged(InodeId folder, std::string name, InodeId inode, InodeId toFolder,
                                std::string toName, InodeId otherInode);

    void applyTo(Names& names) const;
    bool touches(InodeId someFolder) const { return folder == someFolder || toFolder == someFolder; }
    std::string describe() const;
};

// Every name under the root folder, as a path relative to it ("a/b.txt"), with what it leads
// to. A folder reached twice (possible when only some name changes reached the disk) is listed
// once, at its first path. kinds: of every inode, by its number.
std::map<std::string, InodeId> listNames(const Names& names, std::span<const InodeKind> kinds);

}  // namespace lumbra::power_failure
