#include <set>

#include "lumbra/commands/edit_commands.h"

namespace lumbra::cli {

ExitCode runDeleteCommand(const EditRequest& request, const std::vector<std::string>& entryNames,
                          std::ostream& out, std::ostream& err) {
    return runArchiveEdit(
        request,
        [&](ArchiveEdit& edit) {
            std::set<size_t> doomed;
            for (const std::string& name : entryNames) {
                for (const size_t index : edit.entriesNamed(name)) doomed.insert(index);
            }
            auto& entries = edit.plan().entries;
            // From the back, so that the positions still to remove stay where they were.
            for (auto index = doomed.rbegin(); index != doomed.rend(); ++index) {
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*index));
            }
        },
        out, err);
}

}  // namespace lumbra::cli
