// Prepares every entry of a plan on a few threads. All of them are needed at once (the packer
// keeps a pointer to each until it has saved), so the threads simply claim entries in plan
// order until none is left or one has failed.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "edit/entry_preparation.h"

namespace lumbra::edit {

struct PreparationFailure {
    uint32_t entry;
    EditFailureKind kind;
};

// The prepared entries in plan order, or the failure of the earliest failing entry: every
// entry before a failed one has been claimed, so which failure is reported never depends on
// the number of threads. threads of 0 means one per core.
std::variant<std::vector<PreparedEntry>, PreparationFailure> prepareAll(
    const EditPlan& plan, const SourceArchive* source, unsigned threads);

}  // namespace lumbra::edit
