// lumbra add, replace, delete and rename: one change to an archive each, every other entry
// copied byte for byte.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lumbra/commands/archive_edit.h"
#include "lumbra/commands/encoding_choice.h"

namespace lumbra::cli {

// Appends one entry per file, in order, named by the file's name (the packing tool's 21+3
// rule). Type and level: the choice, else what the settings file chooses for the extension
// (settingsFile: UTF-8 path), else Store.
ExitCode runAddCommand(const EditRequest& request, const std::vector<std::string>& files,
                       const std::optional<std::string>& settingsFile, EncodingChoice choice,
                       std::ostream& out, std::ostream& err);

// Gives the entry the file's contents and last-write time, in its place, with its name,
// extension and (unless chosen) type; the level unless chosen is the one that reproduces the
// entry's stored bytes, else the type's highest.
ExitCode runReplaceCommand(const EditRequest& request, const std::string& entryName,
                           const std::string& file, EncodingChoice choice, std::ostream& out,
                           std::ostream& err);

// Removes every entry each name names.
ExitCode runDeleteCommand(const EditRequest& request, const std::vector<std::string>& entryNames,
                          std::ostream& out, std::ostream& err);

// Gives the entry the name and extension of newName ("name.ext", split at its last dot).
ExitCode runRenameCommand(const EditRequest& request, const std::string& entryName,
                          const std::string& newName, std::ostream& out, std::ostream& err);

}  // namespace lumbra::cli
