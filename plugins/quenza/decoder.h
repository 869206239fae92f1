// Reading Quenza data: its decoded length, and the decoded bytes themselves.
//
// Neither function allocates, reads beyond the end of source or writes beyond the end of
// destination, whatever the data holds.
#pragma once

#include <cstddef>
#include <span>

#include "plugins/common/codec.h"
#include "plugins/quenza/quenza_result.h"

namespace lumbra::quenza {

// Walks source and counts the bytes it decodes to. Fails (badData) on data that is not well
// formed, on a match that reaches back before the start of the output, and on a count that
// does not fit 32 bits; length then holds the count reached before the failing item.
Result measureDecodedLength(std::span<const std::byte> source);

// Decodes source into destination, whose size is the exact decoded length expected (E).
// Succeeds only when the data is used up exactly as the output reaches E bytes; a last match
// that would end one byte past E is cut to end at E. A match of offset 0 leaves the
// destination bytes it covers as they were. Progress is reported over the read position:
// at 0 and then at the first item start at or beyond each report point, one interval after
// the last report. The final report (source length) is the caller's. Empty data decodes to an
// empty destination, with no report. On any failure the destination may hold part of the
// output; the bytes after it are the caller's, as they are at every report.
Outcome decode(std::span<const std::byte> source, std::span<std::byte> destination,
               const plugin::Progress& progress);

// The ways the decoder's fast loop can run, which give the same result. Every processor has
// the portable one; an x86 processor with SSSE3, LZCNT and BMI2 also the shuffled one, which
// decode() takes there.
enum class DecodePath { portable, shuffled };
bool isAvailable(DecodePath path);

// decode() through the given path, which must be available.
Outcome decode(std::span<const std::byte> source, std::span<std::byte> destination,
               const plugin::Progress& progress, DecodePath path);

}  // namespace lumbra::quenza
