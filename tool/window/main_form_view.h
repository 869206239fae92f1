// What the main window's logic asks of the toolkit that shows it. A view draws the grid from
// the form's FileListGrid, forwards the user's drops, selections and commands to the form, and
// does the few things below when the form asks. Messages do not pass through here: the form
// shows them through ShowMessage with MessageOwner() as their owner.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/messages/message_box.h"

namespace brimforge {

class TMainFormView {
public:
    virtual ~TMainFormView() = default;

    // The window that owns the form's messages and the build's.
    virtual WindowHandle MessageOwner() = 0;

    // Starts taking files and folders dropped from the desktop; until then drops are refused.
    virtual void AcceptDroppedFiles() = 0;

    // The save dialog: the path the user chose, or nullopt when the user cancelled. The dialog
    // proposes the path chosen last.
    virtual std::optional<std::u16string> AskOutputPath() = 0;

    // The open dialog for an archive (*.pak): the path chosen, or nullopt when cancelled.
    virtual std::optional<std::u16string> AskArchivePath() = 0;

    // The open dialog for the file that replaces an entry's contents.
    virtual std::optional<std::u16string> AskReplacementPath() = 0;

    // The folder dialog for an extraction: the folder chosen, or nullopt when cancelled.
    virtual std::optional<std::u16string> AskExtractFolder() = 0;

    // The save dialog proposes this path next, as if the user had chosen it last.
    virtual void ProposeOutputPath(std::u16string_view path) = 0;

    virtual void ShowTitle(std::u16string_view title) = 0;

    virtual void ShowStatusText(std::u16string_view text) = 0;

    // The grid's rows, cells or selection changed: show them as the form's grid has them now.
    virtual void ListChanged() = 0;

    // Paints what has changed at once, without taking input. A build runs inside its command,
    // and this is how its progress reaches the screen between two entries.
    virtual void PaintNow() = 0;

    // Brings the window to the front, as after a drop from another program.
    virtual void BringToFront() = 0;

    // Asks the window to close once the current command has returned. The close goes the way
    // of every other close request, so the form's CloseQuery decides.
    virtual void PostClose() = 0;
};

}  // namespace brimforge
