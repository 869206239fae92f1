/*
 * Plans one new entry at the end of an archive for each file that passes the checks. The settings
 * file is read first, then runArchiveEdit hands the plan to addFile once per file, which settles
 * name, type and level and appends the entry. A refused file is left out of the plan while the
 * later files are still tried, so one run can report several refusals.
 */
#include <memory>

#include "common/entry_name_rule.h"
#include "lumbra/commands/edit_commands.h"
#include "lumbra/program/command_line.h"
#include "platform/file_status.h"
#include "platform/readable_file.h"
#include "platform/utf16.h"
#include "tool/settings/config.h"

namespace lumbra::cli {
namespace {

// The tool's list reader reads the level as unsigned and takes anything above 5 as 5.
constexpr uint32_t kHighestLevel = 5;

std::unique_ptr<brimforge::TConfig> readSettings(const std::optional<std::string>& settingsFile) {
    if (!settingsFile) return nullptr;
    const std::u16string path = platform::utf8ToUtf16(*settingsFile);
    // The tool reads a missing file as one without settings; named here, it is a mistake.
    if (platform::pathKind(path) != platform::PathKind::file) {
        throw UsageError("the settings file " + *settingsFile + " does not exist");
    }
    auto config = std::make_unique<brimforge::TConfig>();
    try {
        if (!config->LoadFromFile(path)) throw std::runtime_error("out of memory reading " + *settingsFile);
    } catch (const brimforge::FileReadError&) {
        throw std::runtime_error("cannot read the settings file " + *settingsFile);
    }
    return config;
}

void addFile(ArchiveEdit& edit, const std::string& file, const brimforge::TConfig* settings,
             EncodingChoice choice) {
    const std::u16string path = platform::utf8ToUtf16(file);
    // Only probes that the file opens: the result is dropped at once and the plan keeps the path.
    if (!platform::ReadableFile::open(path)) {
        edit.refuse(file + ": cannot be read as a file");
        return;
    }
    const EntryNameParts parts = splitEntryName(path);
    const auto name = edit.encodeName(parts.name, parts.extension, file);
    if (!name || !edit.nameIsFree(parts.name, parts.extension, std::nullopt, file)) return;

    int32_t type = 0;
    int32_t level = 0;
    if (settings != nullptr) {
        settings->LookupEncodeSetting(parts.name, parts.extension, type, level);
        // The cast makes a negative level huge, so -1 turns into 4294967295 and ends as 5, as does
        // 9.
        if (static_cast<uint32_t>(level) > kHighestLevel) level = kHighestLevel;
    }
    // A level from the settings belongs to the settings' type, so a chosen type takes its own
    // highest level instead. With type 1, level 3 in the settings, choosing only type 2 gives type
    // 2's highest, while choosing only level 4 gives type 1, level 4.
    if (choice.type) {
        type = *choice.type;
        if (!choice.level) {
            const auto highest = edit.highestLevel(type, file);
            if (!highest) return;
            level = *highest;
        }
    }
    if (choice.level) level = *choice.level;
    if (!edit.encodes(type, level, file)) return;
    edit.plan().entries.push_back({name->name, name->extension, edit::FileEntry{path, type, level, false}});
}

}  // namespace

ExitCode runAddCommand(const EditRequest& request, const std::vector<std::string>& files,
                       const std::optional<std::string>& settingsFile, EncodingChoice choice,
                       std::ostream& out, std::ostream& err) {
    const auto settings = readSettings(settingsFile);
    return runArchiveEdit(
        request,
        [&](ArchiveEdit& edit) {
            for (const std::string& file : files) addFile(edit, file, settings.get(), choice);
        },
        out, err);
}

}  // namespace lumbra::cli
