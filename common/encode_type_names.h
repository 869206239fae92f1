// The names of the encode types that the archive format defines, shared by every program.
//
// The codecs' names are the same everywhere. Stored data has no codec, and each program names
// it in its own words ("Store" in the companion program, the window's own caption in the
// packing tool): the caller passes that name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lumbra/plugin.h"

namespace lumbra {

// The name of type; nullopt for a number the format does not define.
constexpr std::optional<std::u16string_view> knownEncodeTypeName(int32_t type,
                                                                  std::u16string_view storeName) {
    switch (type) {
        case LB_ENCODE_STORE: return storeName;
        case LB_ENCODE_QUENZA: return u"Quenza";
        case LB_ENCODE_FENNICK: return u"Fennick";
        case LB_ENCODE_NOT: return u"Not";
        default: return std::nullopt;
    }
}

// The defined type whose name is exactly name, letter case included; nullopt for any other
// text.
constexpr std::optional<int32_t> knownEncodeTypeOfName(std::u16string_view name,
                                                       std::u16string_view storeName) {
    for (int32_t type = LB_ENCODE_STORE; type <= LB_ENCODE_NOT; ++type) {
        if (knownEncodeTypeName(type, storeName) == name) return type;
    }
    return std::nullopt;
}

}  // namespace lumbra
