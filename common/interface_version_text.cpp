/*
 * Unpacks the word's bit fields and prints them into a fixed buffer that has room for the largest
 * field values; word 0 gives "Interface.1 Test 0000/00/00 (1)".
 */
#include "common/interface_version_text.h"

#include <cstdio>

#include "common/interface_version.h"

namespace lumbra {

std::string formatInterfaceVersion(uint32_t word) {
    const InterfaceVersionFields fields = unpackInterfaceVersion(word);
    // Longest text: "Interface.64 Stable 4095/15/31 (8)".
    char text[64];
    std::snprintf(text, sizeof text, "Interface.%u %s %.4u/%.2u/%.2u (%u)",
                  fields.interfaceNumber + 1, fields.stable != 0 ? "Stable" : "Test", fields.year,
                  fields.month, fields.day, fields.revision + 1);
    return text;
}

}  // namespace lumbra
