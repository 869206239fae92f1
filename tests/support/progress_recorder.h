// A progress callback that records every report and answers from a script.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "lumbra/plugin.h"

namespace lumbra::test {

struct ProgressRecorder {
    std::vector<std::pair<uint32_t, uint32_t>> reports;  // (position, total)
    // 0-based index of the report that answers 0 (stop); -1 never stops.
    int stopAt = -1;

    static int32_t LUMBRA_CALL callback(uintptr_t data, uint32_t position, uint32_t total) {
        auto* self = reinterpret_cast<ProgressRecorder*>(data);
        self->reports.emplace_back(position, total);
        return static_cast<int>(self->reports.size()) - 1 == self->stopAt ? 0 : 1;
    }
    uintptr_t data() { return reinterpret_cast<uintptr_t>(this); }
};

}  // namespace lumbra::test
