#include "fuzz/lumbra/unpack/fuzzed_quenza_data.h"

#include <algorithm>
#include <cstdint>

namespace lumbra::fuzz {
namespace {

constexpr size_t kItemsPerGroup = 32;
constexpr size_t kFarthestOffset = 1535;

struct Item {
    std::vector<std::byte> bytes;  // token or literal, then length and offset bytes
    bool match = false;
    size_t length = 0;  // bytes it appends
};

Item literal(uint8_t value) { return {{std::byte{value}}, false, 1}; }

// Length code 0-13 is length - 1; 14 takes one length byte, 15 two. `form` picks among the
// ones that can say this length.
uint8_t lengthCode(size_t length, unsigned form) {
    if (length >= 1 && length <= 14 && form == 0) return static_cast<uint8_t>(length - 1);
    return length <= 255 && form != 2 ? 14 : 15;
}

Item match(size_t length, size_t offset, unsigned lengthForm, bool longOffset) {
    Item item{{}, true, length};
    const uint8_t code = lengthCode(length, lengthForm);
    const bool offsetByte = longOffset || offset > 10;
    const uint8_t offsetCode = offsetByte ? static_cast<uint8_t>(10 + offset / 256)
                                          : static_cast<uint8_t>(offset - 1);
    item.bytes.push_back(std::byte{static_cast<uint8_t>(code << 4 | offsetCode)});
    if (code == 14) item.bytes.push_back(std::byte{static_cast<uint8_t>(length)});
    if (code == 15) {
        item.bytes.push_back(std::byte{static_cast<uint8_t>(length)});
        item.bytes.push_back(std::byte{static_cast<uint8_t>(length >> 8)});
    }
    if (offsetByte) item.bytes.push_back(std::byte{static_cast<uint8_t>(offset % 256)});
    return item;
}

std::vector<std::byte> serialize(const std::vector<Item>& items) {
    std::vector<std::byte> data;
    for (size_t group = 0; group < items.size(); group += kItemsPerGroup) {
        const size_t end = std::min(items.size(), group + kItemsPerGroup);
        uint32_t flags = 0;
        for (size_t i = group; i < end; ++i) {
            if (items[i].match) flags |= uint32_t{1} << (31 - (i - group));
        }
        for (int shift = 0; shift < 32; shift += 8) data.push_back(std::byte{static_cast<uint8_t>(flags >> shift)});
        for (size_t i = group; i < end; ++i) data.insert(data.end(), items[i].bytes.begin(), items[i].bytes.end());
    }
    return data;
}

}  // namespace

QuenzaData quenzaDataFromScript(FuzzInput script, size_t maxDecoded) {
    QuenzaData data;
    std::vector<Item> items;
    while (!script.empty()) {
        const uint8_t choice = script.byte();
        if (data.decoded.empty() || (choice & 1) == 0) {
            if (data.decoded.size() == maxDecoded) break;
            items.push_back(literal(script.byte()));
            data.decoded.push_back(items.back().bytes.front());
            continue;
        }
        const unsigned lengthForm = (choice >> 1) & 3;
        size_t length = lengthForm == 0   ? 1 + script.byte() % 14
                        : lengthForm == 1 ? script.byte()
                                          : static_cast<size_t>(script.number(2));
        length = std::min(length, maxDecoded - data.decoded.size());
        const size_t farthest = std::min(kFarthestOffset, data.decoded.size());
        const size_t offset = 1 + static_cast<size_t>(script.number(2)) % farthest;
        items.push_back(match(length, offset, lengthForm % 3, (choice & 0x10) != 0));
        // One byte at a time, as the decoder copies: a match longer than its offset repeats.
        for (size_t i = 0; i < length; ++i) data.decoded.push_back(data.decoded[data.decoded.size() - offset]);
    }
    while (!items.empty() && items.back().length == 0) items.pop_back();
    data.encoded = serialize(items);
    return data;
}

}  // namespace lumbra::fuzz
