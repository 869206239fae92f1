// The documented examples of the format, and a few more of the same kind: plain bytes and the
// exact data that level 5 writes for them.
#pragma once

#include <ostream>
#include <vector>

#include "tests/support/files.h"

namespace lumbra::test {

struct WorkedExample {
    const char* name;
    Bytes plain;
    Bytes encoded;
    friend void PrintTo(const WorkedExample& e, std::ostream* os) { *os << e.name; }
};

extern const std::vector<WorkedExample> kWorkedExamples;

}  // namespace lumbra::test
