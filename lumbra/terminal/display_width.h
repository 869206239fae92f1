// How many terminal columns a text takes, for tables that line up names in any code page.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumbra::cli {

// The columns of UTF-8 text on a terminal: 2 for each East Asian wide or fullwidth character
// (kanji, kana, fullwidth forms: everything double-width that CP932 can hold), 1 for every other
// character, halfwidth katakana and the characters whose width depends on the terminal (Greek,
// Cyrillic, box drawing) included, as terminals outside East Asian locales show them.
size_t displayWidth(std::string_view utf8);

}  // namespace lumbra::cli
