// Settings and list files: read whole, decoded to UTF-16, split into lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimforge {

// UTF-8 (after a byte-order mark, which is dropped) when the bytes are valid UTF-8, otherwise
// the archive code page.
std::u16string DecodeText(std::string_view bytes);

// The decoded contents of a file; nullopt when it is no file that can be opened and read whole.
std::optional<std::u16string> ReadTextFile(std::u16string_view path);

// The lines of text, each without its end (CR LF, LF or CR). A line end at the very end of the
// text does not start another line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

bool IsValidUtf8(std::string_view bytes);

}  // namespace brimforge
