#include "reader/archive_scan.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/archive_format.h"
#include "common/crc16.h"

namespace lumbra::archive {
namespace {

constexpr uint64_t kChunkSize = 1 << 20;

std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// A stretch of the data area (data-area offsets), tied to an entry.
struct Stretch {
    uint64_t begin;
    uint64_t end;
    std::optional<uint32_t> entry;
    bool faultReported = false;
};

uint64_t claimedEnd(const ArchiveEntry& entry, uint32_t dataAreaSize) {
    return std::min<uint64_t>(uint64_t{entry.dataOffset} + entry.storedSize, dataAreaSize);
}

std::vector<Stretch> sortedStretches(std::vector<Stretch> stretches) {
    std::sort(stretches.begin(), stretches.end(),
              [](const Stretch& a, const Stretch& b) { return a.begin < b.begin; });
    return stretches;
}

// The data of the sound entries, whose CRCs are computed; disjoint once placement is checked.
std::vector<Stretch> soundData(const std::vector<ArchiveEntry>& entries) {
    std::vector<Stretch> stretches;
    for (const auto& entry : entries) {
        if (entry.dataSound && entry.storedSize > 0) {
            stretches.push_back({entry.dataOffset, uint64_t{entry.dataOffset} + entry.storedSize, entry.index});
        }
    }
    return sortedStretches(std::move(stretches));
}

// The parts of the data area that no entry, sound or not, claims as its data: they must hold
// zeros. Each is tied to the entry whose data comes before it, if any.
std::vector<Stretch> unclaimedGaps(const std::vector<ArchiveEntry>& entries, uint32_t dataAreaSize) {
    std::vector<Stretch> claimed;
    for (const auto& entry : entries) {
        const uint64_t end = claimedEnd(entry, dataAreaSize);
        if (entry.dataOffset < end) claimed.push_back({entry.dataOffset, end, entry.index});
    }
    std::vector<Stretch> gaps;
    uint64_t cursor = 0;
    std::optional<uint32_t> previous;
    for (const Stretch& stretch : sortedStretches(std::move(claimed))) {
        if (stretch.begin > cursor) gaps.push_back({cursor, stretch.begin, previous});
        if (stretch.end > cursor) {
            cursor = stretch.end;
            previous = stretch.entry;
        }
    }
    if (cursor < dataAreaSize) gaps.push_back({cursor, dataAreaSize, previous});
    return gaps;
}

// Walks sorted, disjoint stretches along the data area as its bytes arrive in order.
class StretchWalk {
public:
    explicit StretchWalk(std::vector<Stretch> stretches) : stretches_(std::move(stretches)) {}

    // visit(stretch, bytes of the stretch within the piece, data-area offset of those bytes)
    template <typename Visit>
    void take(uint64_t at, std::span<const std::byte> piece, Visit visit) {
        const uint64_t end = at + piece.size();
        while (next_ < stretches_.size() && stretches_[next_].end <= at) ++next_;
        for (size_t i = next_; i < stretches_.size() && stretches_[i].begin < end; ++i) {
            const uint64_t from = std::max(at, stretches_[i].begin);
            const uint64_t to = std::min(end, stretches_[i].end);
            visit(stretches_[i], piece.subspan(static_cast<size_t>(from - at), static_cast<size_t>(to - from)), from);
        }
    }

private:
    std::vector<Stretch> stretches_;
    size_t next_ = 0;
};

std::string gapFault(const Stretch& gap, std::byte value) {
    const std::string found = hex(std::to_integer<unsigned>(value), 2);
    if (gap.entry) return "the zero fill after its data holds " + found;
    return "the data area holds " + found + " before any entry's data";
}

class DataAreaChecker {
public:
    DataAreaChecker(const std::vector<ArchiveEntry>& entries, uint32_t dataAreaSize,
                    FaultLog& faults, std::span<const uint16_t> knownSums)
        : data_(soundData(entries)),
          gaps_(unclaimedGaps(entries, dataAreaSize)),
          crcs_(entries.size(), kCrc16Initial),
          knownSums_(knownSums),
          faults_(faults) {}

    // piece: the part of the data area that starts at data-area offset `at`. Pieces come in
    // order and do not overlap. Each byte goes through the CRC once: a sound entry's bytes are
    // summed on their own and that sum is joined both to the entry's CRC and to fileCrc.
    void take(uint64_t at, std::span<const std::byte> piece, uint16_t& fileCrc) {
        uint64_t folded = at;  // piece bytes before this are in fileCrc
        data_.take(at, piece, [&](const Stretch& stretch, std::span<const std::byte> bytes, uint64_t from) {
            fileCrc = crc16Update(fileCrc, piece.subspan(static_cast<size_t>(folded - at),
                                                         static_cast<size_t>(from - folded)));
            const bool whole = bytes.size() == stretch.end - stretch.begin;
            const uint16_t own = whole && !knownSums_.empty() ? knownSums_[*stretch.entry] : crc16Update(0, bytes);
            crcs_[*stretch.entry] = crc16Concat(crcs_[*stretch.entry], own, bytes.size());
            fileCrc = crc16Concat(fileCrc, own, bytes.size());
            folded = from + bytes.size();
        });
        fileCrc = crc16Update(fileCrc, piece.subspan(static_cast<size_t>(folded - at)));
        gaps_.take(at, piece, [&](Stretch& gap, std::span<const std::byte> bytes, uint64_t from) {
            if (gap.faultReported) return;
            const auto nonZero = std::find_if(bytes.begin(), bytes.end(),
                                              [](std::byte b) { return b != std::byte{0}; });
            if (nonZero == bytes.end()) return;
            faults_.add(gap.entry, kHeaderSize + from + static_cast<uint64_t>(nonZero - bytes.begin()),
                        gapFault(gap, *nonZero));
            gap.faultReported = true;
        });
    }

    uint16_t crcOf(uint32_t entry) const { return crcs_[entry]; }

private:
    StretchWalk data_;
    StretchWalk gaps_;
    std::vector<uint16_t> crcs_;
    std::span<const uint16_t> knownSums_;
    FaultLog& faults_;
};

}  // namespace

void scanArchiveBytes(ByteSource& source, uint32_t dataAreaSize,
                      std::vector<ArchiveEntry>& entries, FaultLog& faults,
                      const ReadProgress& progress, std::span<const uint16_t> dataSums) {
    const uint64_t crcCovered = source.size() - kClosingCrcSize;
    // Bytes in memory are taken where they lie, all in one piece, so that each entry's data is
    // one stretch whose sum may be known already.
    const std::span<const std::byte> inMemory = source.contiguous();
    if (inMemory.empty() || dataSums.size() != entries.size()) dataSums = {};
    DataAreaChecker dataArea(entries, dataAreaSize, faults, dataSums);
    const uint64_t dataEnd = kHeaderSize + dataAreaSize;
    std::vector<std::byte> chunk(inMemory.empty() ? static_cast<size_t>(std::min(kChunkSize, crcCovered)) : 0);
    uint16_t fileCrc = kCrc16Initial;
    for (uint64_t position = 0; position < crcCovered;) {
        std::span<const std::byte> bytes;
        if (inMemory.empty()) {
            const auto room =
                std::span(chunk).first(static_cast<size_t>(std::min<uint64_t>(chunk.size(), crcCovered - position)));
            source.read(position, room);
            bytes = room;
        } else {
            bytes = inMemory.first(static_cast<size_t>(crcCovered));
        }
        // The header before the data area and the table after it go straight into the file's
        // CRC; the data area in between goes through the entries' sums.
        const uint64_t from = std::clamp(kHeaderSize, position, position + bytes.size());
        const uint64_t to = std::clamp(dataEnd, from, position + bytes.size());
        fileCrc = crc16Update(fileCrc, bytes.first(static_cast<size_t>(from - position)));
        if (from < to) {
            dataArea.take(from - kHeaderSize,
                          bytes.subspan(static_cast<size_t>(from - position), static_cast<size_t>(to - from)),
                          fileCrc);
        }
        fileCrc = crc16Update(fileCrc, bytes.subspan(static_cast<size_t>(to - position)));
        position += bytes.size();
        if (progress) progress(position, crcCovered);
    }

    for (auto& entry : entries) {
        if (!entry.dataSound || !entry.hasCrc() || dataArea.crcOf(entry.index) == entry.crc) continue;
        faults.add(entry.index, entry.dataFileOffset(),
                   "the stored bytes give CRC-16 " + hex(dataArea.crcOf(entry.index), 4) +
                       ", but the record says " + hex(entry.crc, 4),
                   FaultKind::crc);
        entry.dataSound = false;
    }

    std::array<std::byte, kClosingCrcSize> closing{};
    source.read(crcCovered, closing);
    const uint16_t recorded = loadU16(closing, 0);
    if (recorded != fileCrc) {
        faults.add(std::nullopt, crcCovered,
                   "the closing CRC-16 is " + hex(recorded, 4) + ", but the bytes before it give " +
                       hex(fileCrc, 4),
                   FaultKind::crc);
    }
}

}  // namespace lumbra::archive
