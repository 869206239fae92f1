// Prepares every entry of a plan on a few threads. All of them are needed at once (the packer
// keeps a pointer to each until it has saved), so the threads simply claim entries in plan
// order until none is left or one has failed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "edit/entry_preparation.h"
#include "reader/byte_buffer.h"

namespace lumbra::edit {

// Every entry ready for the packer, and the block that holds the copies' stored bytes.
struct PreparedEdit {
    archive::ByteBuffer copies;
    std::vector<PreparedEntry> entries;
};

struct PreparationFailure {
    std::optional<uint32_t> entry;  // none when memory for the copies could not be had
    EditFailureKind kind;
};

// The prepared entries in plan order, or the failure of the earliest failing entry: every
// entry before a failed one has been claimed, so which failure is reported never depends on
// the number of threads. threads of 0 means one per core. stopRequested, when given, is asked
// before each entry is claimed: true makes that entry fail with `stopped`.
std::variant<PreparedEdit, PreparationFailure> prepareAll(
    const EditPlan& plan, const SourceArchive* source, unsigned threads,
    const std::function<bool()>& stopRequested = {});

}  // namespace lumbra::edit
