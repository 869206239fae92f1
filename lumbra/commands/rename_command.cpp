/*
 * Renames one entry by changing its name and extension in the edit's plan, inside the callback
 * given to runArchiveEdit(). Each check that fails returns early and leaves the plan as it was.
 */
#include "lumbra/commands/edit_commands.h"
#include "platform/utf16.h"

namespace lumbra::cli {

ExitCode runRenameCommand(const EditRequest& request, const std::string& entryName,
                          const std::string& newName, std::ostream& out, std::ostream& err) {
    return runArchiveEdit(
        request,
        [&](ArchiveEdit& edit) {
            const auto index = edit.entryNamed(entryName);
            if (!index) return;
            // Only the last dot divides: the new name is an entry's, not a path.
            const std::u16string text = platform::utf8ToUtf16(newName);
            // "a.tar.gz" becomes name "a.tar" and extension "gz". Without a dot, rfind gives npos
            // and substr(0, npos) takes the whole text as the name.
            const size_t dot = text.rfind(u'.');
            const std::u16string name = text.substr(0, dot);
            // The test for npos is needed because npos + 1 wraps to 0, which would make the whole
            // name its own extension.
            const std::u16string extension = dot == std::u16string::npos ? u"" : text.substr(dot + 1);
            const auto encoded = edit.encodeName(name, extension, newName);
            if (!encoded || !edit.nameIsFree(name, extension, *index, newName)) return;
            edit.plan().entries[*index].name = encoded->name;
            edit.plan().entries[*index].extension = encoded->extension;
        },
        out, err);
}

}  // namespace lumbra::cli
