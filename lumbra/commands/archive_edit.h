// What the four edit commands (add, replace, delete, rename) share: the plug-ins loaded, the
// archive read and checked as `test` checks it, every entry planned as a copy, and, once the
// command has changed the plan, the archive written through the edit core. Nothing is written
// while anything is refused.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_plan.h"
#include "lumbra/commands/archive_report.h"
#include "lumbra/files/stop_request.h"
#include "lumbra/plugin.h"
#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

struct EditRequest {
    std::string archivePath;  // UTF-8
    std::string outputPath;   // where the result goes: the archive itself unless -o names another
    std::string pluginDirectory;
    StopRequest stopSignal = systemStopSignal;
};

// The archive being edited, for a command to change its plan.
class ArchiveEdit {
public:
    ArchiveEdit(OpenedArchive& archive, std::vector<LBMP_EncodePair> encodePairs, std::ostream& err);

    OpenedArchive& archive() { return archive_; }
    edit::EditPlan& plan() { return plan_; }
    const std::vector<LBMP_EncodePair>& encodePairs() const { return encodePairs_; }

    // The positions in the plan of the entries that ENTRY ("name.ext", UTF-8) names, matched
    // as extract matches names; a refusal when there is none.
    std::vector<size_t> entriesNamed(const std::string& entryName);
    // The one entry ENTRY names; a refusal when it names none or several.
    std::optional<size_t> entryNamed(const std::string& entryName);

    // Whether a planned entry other than `except` has the name ignoring case, as the packing
    // tool's duplicate check sees it; a refusal naming `what` when one has.
    bool nameIsFree(const std::u16string& name, const std::u16string& extension,
                    std::optional<size_t> except, const std::string& what);

    // A new entry's name: the 21+3 rule in the archive code page, and not both parts empty (the
    // packing tool would take them from the file's name). nullopt after a refusal.
    struct EncodedName {
        std::string name;
        std::string extension;
    };
    std::optional<EncodedName> encodeName(const std::u16string& name, const std::u16string& extension,
                                          const std::string& what);

    // The highest level the plug-ins declare for the type; a refusal when they encode none.
    std::optional<int32_t> highestLevel(int32_t encodeType, const std::string& what);
    // A refusal unless some plug-in encodes the pair.
    bool encodes(int32_t encodeType, int32_t level, const std::string& what);

    // Says why on err and marks the edit refused; why quotes names and paths as they came, and
    // is shown escaped (common/terminal_text.h).
    void refuse(const std::string& why);
    bool refused() const { return refused_; }

private:
    OpenedArchive& archive_;
    std::vector<LBMP_EncodePair> encodePairs_;
    std::ostream& err_;
    edit::EditPlan plan_;
    bool refused_ = false;
};

// Changes the plan; refusals go through ArchiveEdit::refuse. Throws UsageError for arguments
// that cannot be understood.
using PlanChange = std::function<void(ArchiveEdit&)>;

// Runs one edit command: exit 0 when the archive was written, 1 when the archive is damaged or
// the change was refused, 2 for usage and input/output errors. ARCHIVE is untouched unless 0.
// A stop signal before the save ends it with stoppedBySignal and a line on err; one that comes
// during the save lets the save finish.
ExitCode runArchiveEdit(const EditRequest& request, const PlanChange& change, std::ostream& out,
                        std::ostream& err);

}  // namespace lumbra::cli
