// Settings and list files: read whole, decoded to UTF-16, split into lines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimforge {

// UTF-8 (after a byte-order mark, which is dropped) when the bytes are valid UTF-8, otherwise
// the archive code page.
std::u16string DecodeText(std::string_view bytes);

// Far beyond any list or settings file a person writes, and small enough that an endless
// stream named as one ends with a refusal instead of taking all memory.
inline constexpr uint64_t kTextFileSizeLimit = uint64_t{256} << 20;

// The decoded contents of a file, or of a stream read to its end (see
// lumbra::platform::readWholeFileOrStream for beforeWaiting); nullopt when it cannot be opened
// and read whole, or holds more than kTextFileSizeLimit bytes; failure, when given, then
// receives why in English.
std::optional<std::u16string> ReadTextFile(std::u16string_view path,
                                           const std::function<void()>& beforeWaiting = {},
                                           std::string* failure = nullptr);

// The lines of text, each without its end (CR LF, LF or CR). A line end at the very end of the
// text does not start another line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

}  // namespace brimforge
