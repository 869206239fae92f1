// Reads the export table straight from the file: no tool to run on Windows, and nothing of the
// library is loaded or executed.
#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "tests/support/exported_names.h"
#include "tests/support/files.h"

namespace lumbra::test {
namespace {

// Gives bounds-checked access to the bytes of a PE file. Header positions are derived afresh on
// each call, from the signature to the file header, the optional header and the section table, so
// there is no parsed state to keep in step. Offsets here are file offsets; an address taken from
// the image must pass through offsetOf first.
class PeImage {
public:
    explicit PeImage(Bytes bytes) : bytes_(std::move(bytes)) {}

    // Little-endian, for widths up to 4: the loop goes from the last byte down, so 50 45 00 00
    // gives 0x00004550.
    uint32_t read(size_t offset, size_t width) const {
        if (offset + width > bytes_.size()) throw std::runtime_error("truncated PE file");
        uint32_t value = 0;
        for (size_t i = width; i-- > 0;) value = (value << 8) | bytes_[offset + i];
        return value;
    }
    uint16_t u16(size_t offset) const { return static_cast<uint16_t>(read(offset, 2)); }
    uint32_t u32(size_t offset) const { return read(offset, 4); }

    std::string text(size_t offset) const {
        std::string out;
        while (offset < bytes_.size() && bytes_[offset] != 0) {
            out += static_cast<char>(bytes_[offset++]);
        }
        // Reaching the end of the file without a zero is an error, not the end of the name.
        if (offset >= bytes_.size()) throw std::runtime_error("unterminated name in PE file");
        return out;
    }

    // The file offset of a relative virtual address, through the section table.
    size_t offsetOf(uint32_t rva) const {
        for (uint16_t i = 0; i < sectionCount(); ++i) {
            const size_t section = sectionTable() + 40u * i;
            const uint32_t start = u32(section + 12);
            // Virtual and raw size can differ through padding or zero-filled space, so the larger
            // one bounds the section.
            const uint32_t size = std::max(u32(section + 8), u32(section + 16));
            // Testing rva >= start first keeps the subtraction from wrapping. With a section at
            // 0x2000 whose data lies at file offset 0x600, address 0x2010 maps to 0x610.
            if (rva >= start && rva - start < size) return u32(section + 20) + (rva - start);
        }
        throw std::runtime_error("address outside every section");
    }

    size_t header() const {
        // The field at 0x3C holds the offset of the four-byte signature; the file header follows
        // directly after it.
        const size_t at = u32(0x3C);
        if (u32(at) != 0x00004550) throw std::runtime_error("not a PE file");
        return at + 4;
    }
    uint16_t sectionCount() const { return u16(header() + 2); }
    size_t optionalHeader() const { return header() + 20; }
    // The optional header's size is read from the file header because it differs between 32-bit
    // and 64-bit images.
    size_t sectionTable() const { return optionalHeader() + u16(header() + 16); }
    // The first data directory, the export table; PE32+ has wider fields before it.
    size_t exportDirectoryEntry() const {
        return optionalHeader() + (u16(optionalHeader()) == 0x20B ? 112 : 96);
    }

private:
    Bytes bytes_;
};

}  // namespace

std::set<std::string> exportedNames(const std::string& libraryPath) {
    const PeImage image(readFile(libraryPath));
    std::set<std::string> names;
    const uint32_t exportRva = image.u32(image.exportDirectoryEntry());
    // A library without an export table gives an empty set, not an error.
    if (exportRva == 0) return names;
    const size_t directory = image.offsetOf(exportRva);
    // Counts names, not functions, so exports that have only an ordinal do not appear.
    const uint32_t nameCount = image.u32(directory + 24);
    const size_t nameTable = image.offsetOf(image.u32(directory + 32));
    for (uint32_t i = 0; i < nameCount; ++i) {
        // The table holds 4-byte addresses of the names, not the text itself, so each needs its
        // own translation to a file offset.
        names.insert(image.text(image.offsetOf(image.u32(nameTable + 4u * i))));
    }
    return names;
}

}  // namespace lumbra::test
