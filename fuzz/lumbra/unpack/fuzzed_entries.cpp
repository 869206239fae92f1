#include "fuzz/lumbra/unpack/fuzzed_entries.h"

#include <algorithm>
#include <set>

#include "common/archive_format.h"
#include "common/entry_name_rule.h"
#include "fuzz/lumbra/unpack/fuzz_input.h"
#include "fuzz/lumbra/unpack/fuzzed_quenza_data.h"
#include "lumbra/plugin.h"
#include "platform/text_encoding.h"

namespace lumbra::fuzz {
namespace {

constexpr size_t kMostEntries = 16;
// Enough for groups, long matches and the level search, small enough for many runs a second.
constexpr size_t kMostContents = 64u << 10;

// 1980-01-01 and 2100-01-01 as file times.
constexpr uint64_t kCommonTimesFrom = 119600064000000000;
constexpr uint64_t kCommonTimesTo = 157469184000000000;

enum class Kind { store, quenzaStored, quenzaSearched, invert, preEncodedStore, preEncodedNot,
                  preEncodedQuenza, count };

// One character in the archive code page (CP932 by default): ASCII with control characters,
// a half-width katakana, or a double-byte character, whose trail byte may be a "\" or any other
// ASCII byte. Empty when the input picks a byte sequence the code page does not read back
// exactly, or a line break.
std::string character(FuzzInput& input) {
    const uint8_t pick = input.byte();
    std::string bytes;
    if (pick < 0x80) {
        if (pick == 0 || pick == '\r' || pick == '\n') return {};
        bytes = std::string(1, static_cast<char>(pick));
    } else if (pick < 0xC0) {
        bytes = std::string(1, static_cast<char>(0xA1 + (pick - 0x80) % 63));
    } else {
        const uint8_t leadPick = input.byte() % 60;
        const uint8_t lead = static_cast<uint8_t>(leadPick < 31 ? 0x81 + leadPick : 0xE0 + leadPick - 31);
        const uint8_t trailPick = input.byte() % 188;
        const uint8_t trail = static_cast<uint8_t>(trailPick < 63 ? 0x40 + trailPick : 0x80 + trailPick - 63);
        bytes = {static_cast<char>(lead), static_cast<char>(trail)};
    }
    const auto back = platform::toArchiveCodePage(platform::fromArchiveCodePage(bytes));
    return back && *back == bytes ? bytes : std::string();
}

std::string namePart(FuzzInput& input, size_t maxBytes) {
    const size_t characters = input.byte() % (maxBytes + 1);
    std::string part;
    for (size_t i = 0; i < characters; ++i) {
        const std::string next = character(input);
        if (part.size() + next.size() > maxBytes) break;
        part += next;
    }
    return part;
}

EntryNameKey keyOf(const FuzzedEntry& entry) {
    return entryNameKey(platform::fromArchiveCodePage(entry.name),
                        platform::fromArchiveCodePage(entry.extension));
}

std::vector<std::byte> asBytes(std::span<const uint8_t> bytes) {
    std::vector<std::byte> result(bytes.size());
    std::transform(bytes.begin(), bytes.end(), result.begin(), [](uint8_t b) { return std::byte{b}; });
    return result;
}

std::vector<std::byte> inverted(std::vector<std::byte> bytes) {
    for (std::byte& b : bytes) b = ~b;
    return bytes;
}

// Type, level and bytes of the entry from its content bytes.
void fillData(FuzzedEntry& entry, Kind kind, bool highLevel, std::span<const uint8_t> bytes) {
    switch (kind) {
        case Kind::store:
        case Kind::preEncodedStore:
            entry.encodeType = LB_ENCODE_STORE;
            entry.contents = entry.file = asBytes(bytes);
            break;
        case Kind::quenzaStored:
        case Kind::quenzaSearched:
            entry.encodeType = LB_ENCODE_QUENZA;
            entry.level = kind == Kind::quenzaSearched ? 5 : 0;
            entry.contents = entry.file = asBytes(bytes);
            break;
        case Kind::invert:
            entry.encodeType = LB_ENCODE_NOT;
            entry.contents = entry.file = asBytes(bytes);
            break;
        case Kind::preEncodedNot:
            entry.encodeType = LB_ENCODE_NOT;
            entry.file = asBytes(bytes);
            entry.contents = inverted(entry.file);
            break;
        case Kind::preEncodedQuenza: {
            entry.encodeType = LB_ENCODE_QUENZA;
            entry.level = highLevel ? 5 : 0;
            QuenzaData data = quenzaDataFromScript(FuzzInput(bytes), kMostContents);
            entry.file = std::move(data.encoded);
            entry.contents = std::move(data.decoded);
            break;
        }
        case Kind::count:
            break;
    }
    entry.preEncoded = kind >= Kind::preEncodedStore;
}

}  // namespace

std::vector<FuzzedEntry> fuzzedEntries(std::span<const uint8_t> bytes, TimeRange times) {
    FuzzInput input(bytes);
    std::vector<FuzzedEntry> entries;
    std::set<EntryNameKey> keys;
    while (!input.empty() && entries.size() < kMostEntries) {
        const uint8_t choice = input.byte();
        const auto kind = static_cast<Kind>((choice & 0x7F) % static_cast<uint8_t>(Kind::count));
        FuzzedEntry entry;
        entry.name = namePart(input, archive::kNameSize);
        entry.extension = namePart(input, archive::kExtensionSize);
        entry.lastWriteTime = input.number(8);
        if (times == TimeRange::common) {
            entry.lastWriteTime = kCommonTimesFrom + entry.lastWriteTime % (kCommonTimesTo - kCommonTimesFrom);
        }
        const size_t length = static_cast<size_t>(input.number(2));
        fillData(entry, kind, (choice & 0x80) != 0, input.take(std::min(length, kMostContents)));
        // A name the tool would take from the file's path, or one it refuses as a duplicate,
        // would not come back as it went in.
        if (entry.name.empty() && entry.extension.empty()) continue;
        if (!keys.insert(keyOf(entry)).second) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace lumbra::fuzz
