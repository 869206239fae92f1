// The sample archive the reader suites damage, and the table of damages with what each makes
// of the archive.
//
// Five entries covering the cases of the layout: 3 bytes (13 bytes of zero fill), exactly 16
// (none), empty (no data, shares the next offset), a Not entry of 17 (15 of fill) and one
// without a CRC. Data area 80 bytes, the table from offset 96, 338 bytes in all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "tests/support/archive_builder.h"
#include "tests/support/files.h"

namespace lumbra::test {

Bytes packSampleArchive(const std::filesystem::path& path);

inline constexpr size_t kRecord0 = 96, kRecord1 = 144, kRecord2 = 192, kRecord3 = 240, kRecord4 = 288;

using Place = std::pair<std::optional<uint32_t>, uint64_t>;  // (entry, offset) of a fault

// One change, the closing CRC made right again: only the change itself is at fault.
struct DamageCase {
    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }
    const char* what;
    std::function<void(Bytes&)> damage;
    Place expected;
    std::optional<uint32_t> unsoundEntry;  // whose data must not be used afterwards
    int openCode;                          // what the reader library's open gives
    int verifyCode;                        // and its verify, where it opens
};

const std::vector<DamageCase>& damageCases();

}  // namespace lumbra::test
