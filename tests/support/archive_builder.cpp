/*
 * Turns entry descriptions into an archive file by driving the packer, then hands back the bytes
 * read from disk. The packer calls take no handle, so they share one hidden packer and must run in
 * order: create, set each entry, resolve positions, save, destroy. The remaining helpers edit the
 * returned bytes in place.
 */
#include "tests/support/archive_builder.h"

#include <stdexcept>

#include "common/crc16.h"
#include "lumbra/manager.h"

namespace lumbra::test {
namespace {

uint16_t crcOf(const Bytes& bytes) {
    return crc16(std::as_bytes(std::span(bytes)));
}

}  // namespace

PackedEntry storeEntry(std::string name, std::string extension, Bytes contents,
                       uint64_t lastWriteTime) {
    // Taken before contents is moved from; the initializers below run left to right, so a later
    // size() would see the emptied vector.
    const auto size = static_cast<uint32_t>(contents.size());
    return {std::move(name), std::move(extension), std::move(contents), size, 0, 1,
            std::nullopt, lastWriteTime};
}

PackedEntry notEntry(std::string name, std::string extension, const Bytes& contents,
                     uint64_t lastWriteTime) {
    Bytes inverted = contents;
    // Inversion keeps the length, so stored and decoded sizes are equal: 0x61 is stored as 0x9E.
    for (auto& b : inverted) b = static_cast<uint8_t>(~b);
    return {std::move(name), std::move(extension), std::move(inverted),
            static_cast<uint32_t>(contents.size()), 3, 1, std::nullopt, lastWriteTime};
}

Bytes packArchive(const std::filesystem::path& path, const std::vector<PackedEntry>& entries) {
    if (LBP_CreatePacker(3, 0, static_cast<uint32_t>(entries.size())) == 0) {
        throw std::runtime_error("cannot create the packer");
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const PackedEntry& e = entries[i];
        // An explicit CRC wins even when the flag is 0, which lets a test record a wrong one.
        // Otherwise it covers the stored bytes, so for a Not entry the inverted ones.
        const uint16_t crc = e.crc.value_or(e.crcFlag != 0 ? crcOf(e.stored) : 0);
        // Low half first: 0x01D8A1B2C3D4E5F6 splits into 0xC3D4E5F6 and 0x01D8A1B2.
        const LB_FileTime time{static_cast<uint32_t>(e.lastWriteTime),
                               static_cast<uint32_t>(e.lastWriteTime >> 32)};
        if (LBP_SetPackingInfoA(static_cast<uint32_t>(i), e.name.c_str(), e.extension.c_str(),
                                e.decodedSize, static_cast<uint32_t>(e.stored.size()),
                                e.encodeType, e.crcFlag, crc, &time,
                                e.stored.empty() ? nullptr : e.stored.data()) == 0) {
            throw std::runtime_error("cannot set entry " + std::to_string(i));
        }
    }
    LBP_ResolvePosition();
    // The result is held back so that the packer is destroyed before a failed save throws.
    const bool saved = LBP_SaveToFileA(path.string().c_str()) != 0;
    LBP_DestroyPacker();
    if (!saved) throw std::runtime_error("cannot save " + path.string());
    return readFile(path);
}

// Needs at least two bytes. It works from the current end, so it also suits an archive whose
// length a test has changed.
void reseal(Bytes& archive) {
    const Bytes covered(archive.begin(), archive.end() - 2);
    const uint16_t crc = crcOf(covered);
    archive[archive.size() - 2] = static_cast<uint8_t>(crc);
    archive[archive.size() - 1] = static_cast<uint8_t>(crc >> 8);
}

// The caller must leave four bytes from at onwards; nothing is checked. 0x10000 is written as 00
// 00 01 00.
void storeU32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace lumbra::test
