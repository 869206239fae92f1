/*
 * Folds one UTF-16 code unit by testing ranges of capitals and adding the distance to their small
 * letters; a unit outside them comes back unchanged.
 */
#include "common/case_folding.h"

namespace lumbra {

char16_t foldCase(char16_t c) {
    const auto shifted = [c](char16_t offset) { return static_cast<char16_t>(c + offset); };
    if (c >= u'A' && c <= u'Z') return shifted(0x20);
    if (c < 0xC0) return c;
    // 0xD7 is the multiplication sign, which has no case.
    if (c <= 0xDE && c != 0xD7) return shifted(0x20);                    // Latin-1
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return shifted(0x20);    // Greek
    if (c >= 0x410 && c <= 0x42F) return shifted(0x20);                  // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return shifted(0x50);                  // Cyrillic Ѐ-Џ
    if (c >= 0xFF21 && c <= 0xFF3A) return shifted(0x20);                // full-width A-Z
    return c;
}

}  // namespace lumbra
