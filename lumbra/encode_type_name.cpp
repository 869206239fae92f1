/*
 * Gives encode types their display names; a number without a name is shown as itself, so 200
 * becomes "Unknown (200)".
 */
#include "lumbra/encode_type_name.h"

#include "lumbra/plugin.h"

namespace lumbra::cli {

std::string encodeTypeName(int32_t encodeType) {
    switch (encodeType) {
        case LB_ENCODE_STORE: return "Store";
        case LB_ENCODE_QUENZA: return "Quenza";
        case LB_ENCODE_FENNICK: return "Fennick";
        case LB_ENCODE_NOT: return "Not";
        default: return "Unknown (" + std::to_string(encodeType) + ")";
    }
}

}  // namespace lumbra::cli
