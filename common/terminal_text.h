// Names and paths as the programs print them on a terminal or into a stream a person reads:
// text from an archive or a file system must not move the cursor, change colours, reorder
// what follows or hide itself, so everything that would act on the terminal instead of being
// shown is written as an escape:
//
//   \xHH    the byte HH (two lowercase hex digits): an ASCII control character (00-1F, 7F),
//           a byte that forms no character in the text's encoding, or a backslash (\x5c) that
//           would otherwise read as the start of an escape;
//   \uHHHH  the character U+HHHH (four lowercase hex digits): a C1 control (U+0080-U+009F),
//           a bidirectional formatting character (U+061C, U+200E, U+200F, U+202A-U+202E,
//           U+2066-U+2069), or a lone surrogate of UTF-16 text.
//
// Every other character is shown as it is, a backslash too: "C:\Users\me" reads the same, and
// only a backslash followed by "x" and two hex digits or by "u" and four is written \x5c. So
// the form is readable and yet tells every name apart: reading each escape back gives the
// original bytes.
#pragma once

#include <string>
#include <string_view>

namespace lumbra {

// UTF-8 text, such as a path on Linux: the bytes of a malformed sequence come out as \xHH.
std::string terminalText(std::string_view utf8);

// UTF-16 text, such as a path on Windows.
std::string terminalText(std::u16string_view text);
// The same as UTF-16, for what prints UTF-16 text.
std::u16string terminalTextUtf16(std::u16string_view text);

// An entry's name or extension as stored, in the archive code page: a byte that the code page
// reads as no character comes out as \xHH.
std::string terminalTextOfArchiveName(std::string_view stored);

}  // namespace lumbra
