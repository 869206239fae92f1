/*
 * Gives the UTF-8 display name of an encode type, falling back to its number when no name is
 * known.
 */
#include "lumbra/terminal/encode_type_name.h"

#include "common/encode_type_names.h"
#include "platform/utf16.h"

namespace lumbra::cli {

std::string encodeTypeName(int32_t encodeType) {
    if (const auto name = knownEncodeTypeName(encodeType, u"Store")) {
        return platform::utf16ToUtf8(*name);
    }
    return "Unknown (" + std::to_string(encodeType) + ")";
}

}  // namespace lumbra::cli
