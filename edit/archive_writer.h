// Writing an edited archive: every entry of the plan prepared (files encoded on a pool of
// threads, copies taken from the bytes held or read and checked), then recorded with the
// manager's packer and saved by it, so that the archive appears complete or not at all and an
// existing file at the output path (the source archive itself included) stays as it was on any
// failure.
#pragma once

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
std::optional<EditFailure> writeEditedArchive(const EditPlan& plan, const SourceArchive* source,
                                              std::u16string_view outputPath,
                                              unsigned threads = 0);

}  // namespace lumbra::edit
