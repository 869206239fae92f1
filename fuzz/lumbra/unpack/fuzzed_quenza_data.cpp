#include "fuzz/lumbra/unpack/fuzzed_quenza_data.h"

#include <algorithm>
#include <cstdint>

#include "tests/quenza/quenza_stream.h"

namespace lumbra::fuzz {
namespace {

using test::QuenzaStream;

constexpr size_t kFarthestOffset = 1535;

// One item as the script spells it; the items are written once the script has ended, when the
// zero-length matches at the end are known.
struct Item {
    bool match = false;
    uint8_t literal = 0;
    size_t length = 0;  // bytes it appends
    size_t offset = 0;
    QuenzaStream::LengthForm lengthForm = QuenzaStream::LengthForm::shortest;
    QuenzaStream::OffsetForm offsetForm = QuenzaStream::OffsetForm::shortest;
};

}  // namespace

QuenzaData quenzaDataFromScript(FuzzInput script, size_t maxDecoded) {
    QuenzaData data;
    std::vector<Item> items;
    while (!script.empty()) {
        const uint8_t choice = script.byte();
        if (data.decoded.empty() || (choice & 1) == 0) {
            if (data.decoded.size() == maxDecoded) break;
            items.push_back({.literal = script.byte(), .length = 1});
            data.decoded.push_back(std::byte{items.back().literal});
            continue;
        }
        const unsigned lengthForm = (choice >> 1) & 3;
        size_t length = lengthForm == 0   ? 1 + script.byte() % 14
                        : lengthForm == 1 ? script.byte()
                                          : static_cast<size_t>(script.number(2));
        length = std::min(length, maxDecoded - data.decoded.size());
        const size_t farthest = std::min(kFarthestOffset, data.decoded.size());
        const size_t offset = 1 + static_cast<size_t>(script.number(2)) % farthest;
        // Form 3 takes two length bytes from the script and says the length the shortest way.
        constexpr QuenzaStream::LengthForm kForms[] = {QuenzaStream::LengthForm::shortest,
                                                       QuenzaStream::LengthForm::oneByte,
                                                       QuenzaStream::LengthForm::twoBytes};
        items.push_back({.match = true,
                         .length = length,
                         .offset = offset,
                         .lengthForm = kForms[lengthForm % 3],
                         .offsetForm = (choice & 0x10) != 0 ? QuenzaStream::OffsetForm::offsetByte
                                                            : QuenzaStream::OffsetForm::shortest});
        // One byte at a time, as the decoder copies: a match longer than its offset repeats.
        for (size_t i = 0; i < length; ++i) data.decoded.push_back(data.decoded[data.decoded.size() - offset]);
    }
    while (!items.empty() && items.back().length == 0) items.pop_back();
    QuenzaStream stream;
    for (const Item& item : items) {
        if (item.match) {
            stream.match(static_cast<uint32_t>(item.length), static_cast<uint32_t>(item.offset), item.lengthForm,
                         item.offsetForm);
        } else {
            stream.literals({item.literal});
        }
    }
    const auto* encoded = reinterpret_cast<const std::byte*>(stream.data().data());
    data.encoded.assign(encoded, encoded + stream.data().size());
    return data;
}

}  // namespace lumbra::fuzz
