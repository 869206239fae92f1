// How the tool and the companion program fold letter case: one rule, so that what the list
// reader calls a duplicate and what extraction calls a clash never drift apart.
#pragma once

namespace lumbra {

// Lower-case partner of c for the letters of ASCII, Latin-1, Greek, Cyrillic and the
// full-width Latin forms; every other code unit is its own partner. These are the letters a
// double-byte Japanese code page holds in both cases.
char16_t foldCase(char16_t c);

}  // namespace lumbra
