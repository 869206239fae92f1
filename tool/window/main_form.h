// The main window's logic, without a toolkit: the file list that becomes the archive's
// entries, the adding of dropped files and folders with every check and limit, the progress
// in the status line, and the commands of the menus. A view (tool/window/qt, tool/window/win32) draws
// the grid this form holds and forwards the user's actions to it; see TMainFormView.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tool/build/manager_gateway.h"
#include "tool/window/archive_contents.h"
#include "tool/window/file_list_grid.h"
#include "tool/window/main_form_view.h"

namespace brimforge {

class TMainForm {
public:
    // programPath: the running program, beside which the settings file lies. The view must
    // outlive the form.
    TMainForm(TMainFormView& view, std::u16string_view programPath,
              const LumbraManagerFunctions& manager = LinkedLumbraManager());
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;
    ~TMainForm();

    // Writes the header, reads the settings, loads the plug-ins and starts taking drops; every
    // failure is told in a message and the window opens all the same. A settings file that
    // cannot be opened ends the start there: no plug-ins, no drops.
    void FormCreate();

    // ---- The list -------------------------------------------------------------------------
    const FileListGrid& Grid() const { return grid_; }
    // The selection the user made in the view; kept inside the data rows.
    void SelectRows(int32_t firstEnd, int32_t secondEnd);

    bool IsListEmpty() const;
    int32_t GetFileCount() const;
    void ClearList();
    bool CanAddFile() const;
    // Appends the file's row when its name fits the 21+3 rule and is not listed yet; does not
    // test the limit and does not touch the status line.
    bool AddFile(std::u16string_view path);
    // Whether a row has this entry name and extension, compared without regard to case.
    bool ContainsEntryName(std::u16string_view name, std::u16string_view ext) const;
    // Adds the files of a folder tree, depth first, each folder's entries by name ignoring case
    // (ties by the exact name). True means stop: the list became full and the limit warning
    // has been shown.
    bool AddFolder(std::u16string_view folder);
    // The paths of one drop, in its order: folders are scanned, files added, anything else
    // skipped; then the status line shows the new count.
    void WMDropFiles(std::span<const std::u16string> paths);

    // A single file dropped onto a row of the opened archive replaces that entry's contents;
    // any other drop is taken as WMDropFiles takes it. row: the data row under the drop, or 0.
    void WMDropFilesOnRow(std::span<const std::u16string> paths, int32_t row);

    // ---- An opened archive ----------------------------------------------------------------
    // Lists the archive's entries in place of the rows, or tells why it cannot and leaves the
    // list as it was. True when it was opened.
    bool OpenArchive(std::u16string_view path);
    // The archive the rows come from, if any.
    const std::optional<ArchiveContents>& OpenedArchive() const { return opened_; }
    // Gives the entry of this row the file's contents and time; name, extension, type and
    // level stay. True when the row was changed.
    bool ReplaceRow(int32_t row, std::u16string_view path);
    // Whether the next build changes what this row holds in the opened archive: a changed entry,
    // or a file added to an opened archive.
    bool IsRowMarked(int32_t row) const;
    // The list differs from what was last opened, built or emptied.
    bool HasUnbuiltChanges() const { return unbuiltChanges_; }
    // "song.pak - brimforge" while an archive is open, else the program's name.
    std::u16string Title() const;

    // ---- Progress: the entries done of the total, in the status line -----------------------
    void ResetProgressPosition();
    void SetProgressTotal(int32_t count);
    void StepProgress();
    void UpdateProgressText();
    const std::u16string& StatusText() const { return statusText_; }

    // ---- Commands -------------------------------------------------------------------------
    void MenuNewClick();
    void MenuOpenClick();
    void MenuReplaceClick();
    // tag 0: every row; otherwise the selected rows.
    void MenuExtractClick(int32_t tag);
    // For a drag out of the window: the selected rows written into a folder of their own,
    // which the next drag or the form's end removes. The files written, in row order.
    std::vector<std::u16string> ExtractSelectionForDrag();
    void MenuRunClick();
    // Asks the view to close the window; the close then goes through CloseQuery.
    void MenuExitClick();
    // Whether a close request may go on: asks first while EnableConfirmExit is on.
    bool CloseQuery();
    void MenuReloadConfigClick();
    void MenuAboutClick();
    void MenuENCTChangeClick(int32_t tag);
    void MenuCMPLChangeClick(int32_t tag);
    void MenuDeleteClick();
    void SetEncodeTypeOfSelection(int32_t encodeType);
    void SetCompressionLevelOfSelection(int32_t level);

    // Reads the settings file beside the program; tells when the read fails. Throws
    // FileReadError when the file exists but cannot be opened.
    void LoadConfigFile();

    const TBrimforgeUtils& Utils() const { return utils_; }

    // The build's progress callback, a plain function: userData is the TMainForm that runs the
    // build. Counts one more entry done, shows it at once and lets the build go on.
    static int32_t BuildProgressCallback(void* userData, int32_t index, int32_t count);

private:
    // Runs one command; an error that escapes it is shown the way the application shows any
    // error it did not expect, and ends the command.
    template <typename Command>
    void RunCommand(Command&& command);

    bool AddFolderTree(std::u16string_view folder, std::vector<std::u16string>& openFolders);
    void WriteSelection(int32_t column, const std::u16string& text);
    // Whether the user lets the unbuilt changes go, asked only when there are any.
    bool MayDropChanges();
    void ListArchive(ArchiveContents contents);
    void ForgetArchive();
    // The build of a list whose rows come from an opened archive, through the edit core.
    void RebuildOpenedArchive(const std::u16string& outputPath);
    // Writes the rows into the folder and tells what could not be written; the files written.
    std::vector<std::u16string> ExtractInto(std::span<const int32_t> rows, std::u16string_view folder,
                                            bool tellSuccess);
    void RemoveDragFolder();
    void ShowOpenFailure(std::u16string_view path, const ArchiveOpening& opening);
    // The status line after the list changed: 0% of the new count.
    void ShowListCount();
    void WarnListFull();
    void WarnAddFailed(std::u16string_view path);
    bool Confirm(std::u16string_view question);
    void ShowError(std::u16string_view text);

    TMainFormView& view_;
    const LumbraManagerFunctions& manager_;
    std::u16string settingsPath_;
    TBrimforgeUtils utils_;
    FileListGrid grid_;
    // Two full counts, so that the line is right however long the list is.
    uint32_t progressDone_ = 0;
    uint32_t progressTotal_ = 0;
    std::u16string statusText_;
    std::optional<ArchiveContents> opened_;
    bool unbuiltChanges_ = false;
    std::u16string dragFolder_;  // the files of the last drag out, if any
};

}  // namespace brimforge
