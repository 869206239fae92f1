// Writing an edited archive: every entry of the plan prepared (files encoded on a pool of
// threads, copies taken from the bytes held or read and checked), then recorded with the
// manager's packer and saved by it, so that the archive appears complete or not at all and an
// existing file at the output path (the source archive itself included) stays as it was on any
// failure.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "edit/edit_failure.h"
#include "edit/edit_plan.h"
#include "edit/source_archive.h"

namespace lumbra::edit {

// The plug-ins must be loaded and the manager's packer free (one per process). source may be
// null when the plan copies nothing. threads prepare entries at once (0: one per core); the
// archive written is the same for every number. The first failure in plan order is returned;
// nullopt when the archive was written.
//
// stopRequested, when given, is asked before each entry is prepared (on the preparing
// threads, so it must be safe on any thread) and once more before the save: true ends the
// write with `stopped`, nothing written. The save itself is one call of the manager that
// writes bytes already in memory; once it has begun it is let finish, since it either replaces
// the target whole or leaves it as it was and removes its temporary file.
std::optional<EditFailure> writeEditedArchive(const EditPlan& plan, const SourceArchive* source,
                                              std::u16string_view outputPath,
                                              unsigned threads = 0,
                                              const std::function<bool()>& stopRequested = {});

}  // namespace lumbra::edit
