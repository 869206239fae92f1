// A file's contents as the model keeps them: 4 KiB blocks shared between the versions of the
// file that the model holds at once (live, durable, each crash state), so that a state copies
// pointers, not bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumbra::power_failure {

inline constexpr size_t kBlockSize = 4096;
using Block = std::array<std::byte, kBlockSize>;
// null: never written, reads as zeros (a hole)
using BlockRef = std::shared_ptr<const Block>;

// The block of a file whose bytes were written but may not have reached the disk: its contents
// are unknown, and it equals nothing.
const BlockRef& lostBlock();

// Every block made through one pool is shared by all blocks of the same bytes, so that files
// compare block by block as pointers, also between two models replaying the same trace.
class BlockPool {
public:
    BlockRef intern(const Block& block);

private:
    std::unordered_map<uint64_t, std::vector<BlockRef>> byHash_;
};

struct FileData {
    std::vector<BlockRef> blocks;  // may reach past size; what lies past it is not read
    uint64_t size = 0;
    // ns since 1970: found on disk, or set by the program and not overtaken by a later write
    std::optional<int64_t> lastWriteTime;
};

// A block's new version, made by a write or a shortening that ended inside it.
struct BlockVersion {
    uint64_t index;
    BlockRef block;
};

// Writes bytes at offset, extending the size when they reach past it; the new version of
// every block they touched, in order.
std::vector<BlockVersion> writeBytes(BlockPool& pool, FileData& file, uint64_t offset,
                                     std::span<const std::byte> bytes);

// Sets the size; a shortening that ends inside a block gives that block a version whose tail
// is zero (the bytes past the end are gone, and read as zeros should the file grow again).
std::optional<BlockVersion> resize(BlockPool& pool, FileData& file, uint64_t size);

// A file holding exactly these bytes, every block known.
FileData fileHolding(BlockPool& pool, std::span<const std::byte> bytes, std::optional<int64_t> lastWriteTime);

// Whether the file holds exactly these bytes: the size matches and no block is lost.
bool holdsExactly(const FileData& file, std::span<const std::byte> bytes);

// Whether both hold the same bytes, every one known (a lost block equals nothing).
bool sameContents(const FileData& a, const FileData& b);

// Whether any byte inside the size lies in a lost block.
bool holdsLostBytes(const FileData& file);

}  // namespace lumbra::power_failure
