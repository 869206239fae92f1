/*
 * Edits and compares file contents held as lists of shared, immutable 4 KiB blocks. A change
 * copies the block, edits the copy, interns it in the pool and puts the new pointer in the list,
 * so any other FileData pointing at the old block keeps its bytes. The comparisons read a null
 * pointer as zeros and recognise the lost block by its address.
 */
#include "tests/power_failure/model/file_data.h"

#include <algorithm>
#include <cstring>

namespace lumbra::power_failure {
namespace {

// Rounds up: 0 bytes need 0 blocks, 4096 need 1, 4097 need 2.
uint64_t blocksFor(uint64_t size) { return (size + kBlockSize - 1) / kBlockSize; }

// The block's bytes, zeros for a hole. A lost block never reaches here: the live file, from
// which new versions are made, holds none.
Block copyOf(const BlockRef& block) {
    Block copy{};
    if (block) copy = *block;
    return copy;
}

}  // namespace

const BlockRef& lostBlock() {
    // Made outside any pool, so its address differs from that of every interned block, including
    // one of zeros, although its own bytes are zeros too.
    static const BlockRef lost = std::make_shared<const Block>();
    return lost;
}

BlockRef BlockPool::intern(const Block& block) {
    // FNV-1a over the block's words: cheap, and a collision only costs a comparison.
    uint64_t hash = 14695981039346656037ull;
    for (size_t at = 0; at < kBlockSize; at += sizeof(uint64_t)) {
        // Copied out with memcpy because a byte array need not be aligned for a 64-bit read.
        uint64_t word;
        std::memcpy(&word, block.data() + at, sizeof word);
        hash = (hash ^ word) * 1099511628211ull;
    }
    std::vector<BlockRef>& same = byHash_[hash];
    // Blocks whose hashes collide share this list, so the bytes decide. Handing back the known
    // pointer is what makes equal bytes mean equal pointers within one pool.
    for (const BlockRef& known : same) {
        if (*known == block) return known;
    }
    return same.emplace_back(std::make_shared<const Block>(block));
}

std::vector<BlockVersion> writeBytes(BlockPool& pool, FileData& file, uint64_t offset,
                                     std::span<const std::byte> bytes) {
    std::vector<BlockVersion> versions;
    // Leaves before the block list or the size can grow: an empty write beyond the end changes
    // nothing.
    if (bytes.empty()) return versions;
    const uint64_t end = offset + bytes.size();
    // The added entries are null, so a gap before offset becomes a hole: a first write at 8192
    // leaves blocks 0 and 1 null.
    if (file.blocks.size() < blocksFor(end)) file.blocks.resize(blocksFor(end));
    for (uint64_t at = offset; at < end;) {
        const uint64_t index = at / kBlockSize;
        const uint64_t inBlock = at % kBlockSize;
        // 200 bytes at offset 4000 take 96 bytes at position 4000 of block 0, then 104 at the
        // start of block 1, which gives two versions.
        const uint64_t take = std::min<uint64_t>(kBlockSize - inBlock, end - at);
        Block block = copyOf(file.blocks[index]);
        std::memcpy(block.data() + inBlock, bytes.data() + (at - offset), take);
        file.blocks[index] = pool.intern(block);
        versions.push_back({index, file.blocks[index]});
        at += take;
    }
    file.size = std::max(file.size, end);
    return versions;
}

std::optional<BlockVersion> resize(BlockPool& pool, FileData& file, uint64_t size) {
    std::optional<BlockVersion> cut;
    if (size < file.size) {
        const uint64_t index = size / kBlockSize;
        // A cut on a block boundary leaves no partial block, and a hole already reads as zeros, so
        // neither makes a version. Cutting three full blocks to 5000 bytes keeps 904 bytes of
        // block 1, zeroes the other 3192 and drops block 2.
        if (size % kBlockSize != 0 && index < file.blocks.size() && file.blocks[index]) {
            Block block = copyOf(file.blocks[index]);
            std::memset(block.data() + size % kBlockSize, 0, kBlockSize - size % kBlockSize);
            file.blocks[index] = pool.intern(block);
            cut = BlockVersion{index, file.blocks[index]};
        }
        if (file.blocks.size() > blocksFor(size)) file.blocks.resize(blocksFor(size));
    }
    // Growing changes only this number; blocks missing from the list read as a hole.
    file.size = size;
    return cut;
}

FileData fileHolding(BlockPool& pool, std::span<const std::byte> bytes, std::optional<int64_t> lastWriteTime) {
    FileData file;
    writeBytes(pool, file, 0, bytes);
    file.lastWriteTime = lastWriteTime;
    return file;
}

bool holdsLostBytes(const FileData& file) {
    // The list may be shorter than the size asks for, after growth, or longer; the smaller count
    // stays inside both.
    const uint64_t count = std::min<uint64_t>(blocksFor(file.size), file.blocks.size());
    return std::any_of(file.blocks.begin(), file.blocks.begin() + static_cast<ptrdiff_t>(count),
                       [](const BlockRef& block) { return block == lostBlock(); });
}

bool holdsExactly(const FileData& file, std::span<const std::byte> bytes) {
    if (file.size != bytes.size()) return false;
    static const Block zeros{};
    for (uint64_t index = 0; index < blocksFor(file.size); ++index) {
        const BlockRef block = index < file.blocks.size() ? file.blocks[index] : nullptr;
        if (block == lostBlock()) return false;
        const uint64_t start = index * kBlockSize;
        const size_t length = static_cast<size_t>(std::min<uint64_t>(kBlockSize, file.size - start));
        const Block& held = block ? *block : zeros;
        if (std::memcmp(held.data(), bytes.data() + start, length) != 0) return false;
    }
    return true;
}

bool sameContents(const FileData& a, const FileData& b) {
    // Lost blocks are ruled out first, since the pointer shortcut below would find two of them
    // equal.
    if (a.size != b.size || holdsLostBytes(a) || holdsLostBytes(b)) return false;
    const auto blockOf = [](const FileData& file, uint64_t index) -> const Block& {
        static const Block zeros{};
        return index < file.blocks.size() && file.blocks[index] ? *file.blocks[index] : zeros;
    };
    for (uint64_t index = 0; index < blocksFor(a.size); ++index) {
        const Block& left = blockOf(a, index);
        const Block& right = blockOf(b, index);
        // Different pointers still need their bytes compared: a hole may face an interned block of
        // zeros, or two last blocks may differ only past the size.
        if (&left == &right) continue;
        const size_t length = static_cast<size_t>(std::min<uint64_t>(kBlockSize, a.size - index * kBlockSize));
        if (std::memcmp(left.data(), right.data(), length) != 0) return false;
    }
    return true;
}

}  // namespace lumbra::power_failure
