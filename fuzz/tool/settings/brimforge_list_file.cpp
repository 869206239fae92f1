// A list file of any bytes: decoding, line splitting and field splitting never crash, never
// hang, and every field comes from the line it was split from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tool/settings/integer_text.h"
#include "tool/settings/list_file.h"
#include "tool/settings/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text =
        brimforge::DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::u16string_view line : brimforge::SplitLines(text)) {
        if (line.find_first_of(u"\r\n") != std::u16string_view::npos) std::abort();
        size_t fieldBytes = 0;
        const auto fields = brimforge::SplitListLine(line);
        for (const auto& field : fields) {
            fieldBytes += field.size();
            (void)brimforge::ParseInteger(field);
        }
        // Fields only ever lose characters (blanks, commas, quotes), and each needs one.
        if (fieldBytes > line.size() || fields.size() > line.size() + 1) std::abort();
    }
    return 0;
}
