// One small run of every writer: the folders it starts from, its command, and its promise.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/power_failure/model/promises.h"

namespace lumbra::power_failure {

struct ScenarioSize {
    size_t entries = 5;
    size_t largestEntry = 10000;  // the first entry's size; it spans blocks
};

struct WriterScenario {
    std::string name;
    Promise promise;
    // Fills both folders and gives the command: inputs is not watched, watched is the folder
    // whose crash states are checked.
    std::function<platform::ChildProcessRequest(const std::filesystem::path& inputs,
                                                const std::filesystem::path& watched)>
        prepare;
    // Paths relative to the watched folder that the run must leave: it did its work.
    std::vector<std::string> leaves;
};

std::vector<WriterScenario> writerScenarios(const ScenarioSize& size);

}  // namespace lumbra::power_failure
