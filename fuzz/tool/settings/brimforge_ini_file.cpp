// A settings file of any bytes: reading never crashes or hangs, and whatever it says, every
// setting stays within its range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tool/settings/config.h"
#include "tool/settings/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    brimforge::TConfig config;
    // The view carries an explicit length, so zero bytes inside the input reach the decoder too.
    const std::u16string text =
        brimforge::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
    // Refused text is a normal outcome, and the settings are then left unchecked.
    if (!config.LoadFromText(text)) return 0;
    const bool inRange = config.MaxFileCount >= 0 && config.DefaultEncodeType >= 0 &&
                         config.DefaultEncodeType <= 3 && config.DefaultCompressionLevel >= 0 &&
                         config.DefaultCompressionLevel <= 5 && config.QuenzaCompressionLevel >= 0 &&
                         config.QuenzaCompressionLevel <= 5 && config.FennickCompressionLevel >= 0 &&
                         config.FennickCompressionLevel <= 5;
    if (!inRange) std::abort();
    // A list of pointers, so the four lists are walked in place and not copied.
    for (const auto* list : {&config.ExtStore, &config.ExtQuenza, &config.ExtFennick, &config.ExtNot}) {
        for (const auto& ext : *list) {
            // -1 lies outside both ranges, so a lookup that leaves type or level unset aborts just
            // as one that sets type 4 or level 6 does.
            int32_t type = -1, level = -1;
            config.LookupEncodeSetting(u"", ext, type, level);
            if (type < 0 || type > 3 || level < 0 || level > 5) std::abort();
        }
    }
    return 0;
}
