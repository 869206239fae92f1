// How the programs and the platform layer fold letter case: one rule, so that what the list
// reader calls a duplicate, what extraction calls a clash and what a wildcard matches never
// drift apart. Header-only, so that platform/ uses it without depending on this library.
#pragma once

namespace lumbra {

// Lower-case partner of c for the letters of ASCII, Latin-1, Greek, Cyrillic and the
// full-width Latin forms; every other code unit is its own partner. These are the letters a
// double-byte Japanese code page holds in both cases.
constexpr char16_t foldCase(char16_t c) {
    const auto shifted = [c](char16_t offset) { return static_cast<char16_t>(c + offset); };
    if (c >= u'A' && c <= u'Z') return shifted(0x20);
    if (c < 0xC0) return c;
    if (c <= 0xDE && c != 0xD7) return shifted(0x20);                    // Latin-1
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return shifted(0x20);    // Greek
    if (c >= 0x410 && c <= 0x42F) return shifted(0x20);                  // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return shifted(0x50);                  // Cyrillic Ѐ-Џ
    if (c >= 0xFF21 && c <= 0xFF3A) return shifted(0x20);                // full-width A-Z
    return c;
}

}  // namespace lumbra
