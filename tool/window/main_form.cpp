/*
 * Carries out the main window's commands on the list in grid_, while a view shows it, asks for
 * paths and paints. Most commands run inside RunCommand, which turns exceptions into messages.
 * opened_ holds the archive that entry rows point into and decides how a build works: with it the
 * list goes through RebuildArchive, without it records are made from the rows and handed to
 * utils_. unbuiltChanges_ notes edits since the last build or opening. FormCreate has to come
 * first, as it fills the header and loads the settings and plug-ins that later commands rely on.
 */
#include "tool/window/main_form.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>

#include "common/archive_format.h"
#include "common/path_parts.h"
#include "lumbra/terminal/file_time_text.h"
#include "platform/directory_listing.h"
#include "platform/file_status.h"
#include "platform/path_resolution.h"
#include "platform/readable_file.h"
#include "platform/replacing_file.h"
#include "platform/utf16.h"
#include "tool/build/entry_names.h"
#include "tool/messages/messages.h"
#include "tool/settings/text_compare.h"
#include "tool/window/archive_rebuild.h"
#include "tool/window/entry_extraction.h"
#include "tool/window/main_form_layout.h"

namespace brimforge {
namespace {

namespace platform = lumbra::platform;

constexpr int32_t kBuildGoesOn = -1;  // all bits set

std::u16string asciiToUtf16(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

std::u16string levelText(int32_t level) { return asciiToUtf16(CompressionLevelToText(level)); }

std::u16string sizeText(uint64_t size) { return asciiToUtf16(std::to_string(size)); }

std::u16string timeText(uint64_t windowsFileTime) {
    std::u16string text = asciiToUtf16(lumbra::cli::formatLocalTime(windowsFileTime));
    // The T that joins date and time becomes a space for the list.
    std::ranges::replace(text, u'T', u' ');
    return text;
}

// The path cell stays blank, which is how extraction tells an entry to decode from a row whose
// file it has to read. An entry without a level shows a text in place of the number. The cells
// follow the order of FileListColumn.
FileListGrid::Row entryRow(const ListedEntry& entry) {
    return {u"",
            entry.name,
            entry.ext,
            EncodeTypeToName(entry.encodeType),
            entry.level ? levelText(*entry.level) : std::u16string(text::kLevelPreEncoded),
            sizeText(entry.decodedSize),
            sizeText(entry.storedSize),
            timeText(entry.lastWriteTime)};
}

std::u16string fileNameOf(std::u16string_view path) {
    // Found from the end, so rend() - separator counts the characters up to and including the last
    // separator: for dir/a.txt that is 4, and a.txt is left. Without a separator it is 0 and the
    // whole path is returned.
    const auto separator = std::find_if(path.rbegin(), path.rend(), lumbra::isPathSeparator);
    return std::u16string(path.substr(static_cast<size_t>(path.rend() - separator)));
}

// folder + separator + name, without doubling a separator that the folder already ends in.
std::u16string childPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    if (path.empty() || !lumbra::isPathSeparator(path.back())) {
        path += platform::kPreferredSeparator;
    }
    path += name;
    return path;
}

}  // namespace

TMainForm::TMainForm(TMainFormView& view, std::u16string_view programPath,
                     const LumbraManagerFunctions& manager)
    : view_(view),
      manager_(manager),
      settingsPath_(SettingsPathOfProgram(programPath)),
      utils_(manager) {}

// The files of the last drag stay on disk until the next drag or the end of the form, because
// their receiver may copy them after ExtractSelectionForDrag has returned.
TMainForm::~TMainForm() { RemoveDragFolder(); }

// An error ends the command where it was thrown; changes made before that point stay. When calls
// are nested, as from MenuOpenClick into OpenArchive, the inner one shows the message and the
// outer command goes on. FileReadError is caught first for its own text, while what() has to be
// converted from UTF-8.
template <typename Command>
void TMainForm::RunCommand(Command&& command) {
    try {
        command();
    } catch (const FileReadError& error) {
        ShowMessage(view_.MessageOwner(), error.Text(), text::kApplicationTitle, MessageIcon::Error);
    } catch (const std::exception& error) {
        ShowMessage(view_.MessageOwner(), platform::utf8ToUtf16(error.what()),
                    text::kApplicationTitle, MessageIcon::Error);
    }
}

// Header, title and progress text are set before anything is loaded, so that an error in loading
// still leaves a complete window. Dropped files are accepted last: an exception from the loading
// leaves them off, while a false result just shows its message.
void TMainForm::FormCreate() {
    for (int32_t column = 0; column < FileListGrid::kColumnCount; ++column) {
        grid_.SetCell(column, 0,
                      std::u16string(layout::kGridColumns[static_cast<size_t>(column)].header));
    }
    view_.ListChanged();
    view_.ShowTitle(Title());
    UpdateProgressText();
    RunCommand([&] {
        LoadConfigFile();
        if (!utils_.LoadPlugins()) ShowError(text::kPluginLoadFailed);
        view_.AcceptDroppedFiles();
    });
}

void TMainForm::LoadConfigFile() {
    if (!utils_.LoadConfig(settingsPath_)) ShowError(text::kConfigLoadFailed);
}

// ---- The list ------------------------------------------------------------------------------

void TMainForm::SelectRows(int32_t firstEnd, int32_t secondEnd) { grid_.Select(firstEnd, secondEnd); }

bool TMainForm::IsListEmpty() const {
    return grid_.RowCount() == FileListGrid::kMinimumRowCount &&
           grid_.Cell(kColumnFileFullPath, 1).empty();
}

int32_t TMainForm::GetFileCount() const { return IsListEmpty() ? 0 : grid_.RowCount() - 1; }

void TMainForm::ClearList() {
    // SetRowCount keeps the cells of the rows that remain, so row 1 has to be blanked as well.
    // opened_ is left alone here; forgetting the archive is a separate step.
    grid_.SetRowCount(FileListGrid::kMinimumRowCount);
    grid_.SetRow(1, {});
    view_.ListChanged();
}

bool TMainForm::CanAddFile() const { return GetFileCount() < utils_.MaxFileCount(); }

// Refuses a path that gives no entry name, and a name and extension that the list holds already,
// be it as an entry or as a file. Neither the file limit nor the kind of the path is checked here:
// the callers ask CanAddFile and pathKind first.
bool TMainForm::AddFile(std::u16string_view path) {
    std::u16string name;
    std::u16string ext;
    if (!SplitEntryName(path, name, ext) || ContainsEntryName(name, ext)) return false;
    int32_t encodeType = 0;
    int32_t level = 0;
    utils_.LookupEncodeSetting(name, ext, encodeType, level);
    int32_t row = 1;
    if (!IsListEmpty()) {
        // With rows 1 to 3 filled RowCount() is 4, which is the index of the new row once the grid
        // has grown to 5 rows.
        row = grid_.RowCount();
        grid_.SetRowCount(row + 1);
    }
    // The size and time cells are not given and stay empty; they are filled for archive entries
    // and for replacements.
    grid_.SetRow(row, {std::u16string(path), std::move(name), std::move(ext),
                       EncodeTypeToName(encodeType), levelText(level)});
    unbuiltChanges_ = true;
    view_.ListChanged();
    return true;
}

bool TMainForm::ContainsEntryName(std::u16string_view name, std::u16string_view ext) const {
    // Starts below the header, whose own words must not count as an entry.
    for (int32_t row = 1; row < grid_.RowCount(); ++row) {
        if (EqualsIgnoreCase(name, grid_.Cell(kColumnName, row)) &&
            EqualsIgnoreCase(ext, grid_.Cell(kColumnExt, row))) {
            return true;
        }
    }
    return false;
}

bool TMainForm::AddFolder(std::u16string_view folder) {
    std::vector<std::u16string> openFolders;
    return AddFolderTree(folder, openFolders);
}

// Returns true when the list is full and the whole drop has to stop, false when the scan ran to
// its end or the folder was passed over.
bool TMainForm::AddFolderTree(std::u16string_view folder, std::vector<std::u16string>& openFolders) {
    // A link inside the tree back to a folder that is being scanned would be followed until
    // the paths grew too long for the system; such a folder is not scanned a second time.
    // The path with every link resolved names the folder whatever way leads to it.
    const auto identity = platform::canonicalPath(folder);
    if (identity && std::ranges::find(openFolders, *identity) != openFolders.end()) return false;
    // "*" takes every name, with a dot or without, as the system's "*.*" does.
    auto entries = platform::listDirectory(childPath(folder, u""), u"*");
    // Systems list a folder in orders of their own, and the rows and the archive's entries
    // follow this one: the same folder must give the same archive everywhere.
    std::ranges::sort(entries, SortsBeforeIgnoreCase, &platform::DirectoryEntry::name);
    // Pushed while the children are scanned and popped after them, so the vector holds the chain
    // of folders above the current one and not every folder seen. Two links side by side to one
    // folder are both followed; AddFile then turns away the names that come up twice.
    if (identity) openFolders.push_back(*identity);
    bool stop = false;
    for (const auto& entry : entries) {
        // Asked again before each entry, because every file added brings the list nearer to the
        // limit. The true result travels up through the recursion, so the warning is shown once.
        if (!CanAddFile()) {
            WarnListFull();
            stop = true;
            break;
        }
        const std::u16string path = childPath(folder, entry.name);
        if (entry.isDirectory) {
            // The parent of the folder first given is not in openFolders, so following \"..\"
            // would scan everything beside that folder too.
            if (entry.name == u"." || entry.name == u"..") continue;
            if (AddFolderTree(path, openFolders)) {
                stop = true;
                break;
            }
        } else if (platform::pathKind(path) == platform::PathKind::file) {
            // Anything else (a pipe, a device, a dangling link) cannot be read as a file's
            // bytes, and a pipe would stop the build waiting for a writer.
            if (!AddFile(path)) WarnAddFailed(path);
        }
    }
    if (identity) openFolders.pop_back();
    return stop;
}

void TMainForm::WMDropFiles(std::span<const std::u16string> paths) {
    view_.BringToFront();
    RunCommand([&] {
        for (const std::u16string& path : paths) {
            if (!CanAddFile()) {
                WarnListFull();
                return;
            }
            switch (platform::pathKind(path)) {
                case platform::PathKind::directory:
                    // The warning about the full list has been shown by then, so the rest of the
                    // drop ends without another one.
                    if (AddFolder(path)) return;
                    break;
                case platform::PathKind::file:
                    if (!AddFile(path)) WarnAddFailed(path);
                    break;
                case platform::PathKind::missing:
                    break;
            }
        }
    });
    // Also after an error: the rows added before it stay, and the count must say so.
    ShowListCount();
}

void TMainForm::WMDropFilesOnRow(std::span<const std::u16string> paths, int32_t row) {
    // A single path on a row that stands for an archive entry replaces that entry; any other drop
    // adds to the list. The range tests stand before Origin, which throws for a row outside the
    // grid.
    const bool ontoEntry = paths.size() == 1 && row >= 1 && row < grid_.RowCount() &&
                           grid_.Origin(row).archiveEntry.has_value();
    if (!ontoEntry) return WMDropFiles(paths);
    view_.BringToFront();
    RunCommand([&] {
        if (platform::pathKind(paths.front()) == platform::PathKind::directory) {
            ShowError(text::kReplaceWithFolder);
            return;
        }
        ReplaceRow(row, paths.front());
    });
}

// ---- An opened archive ---------------------------------------------------------------------

bool TMainForm::OpenArchive(std::u16string_view path) {
    // Stays false when the opening fails. The old list then remains as it was, because ListArchive
    // is reached only with contents in hand.
    bool opened = false;
    RunCommand([&] {
        ArchiveOpening opening = OpenArchiveContents(platform::absolutePath(path));
        if (!opening.contents) return ShowOpenFailure(path, opening);
        ListArchive(std::move(*opening.contents));
        opened = true;
    });
    return opened;
}

// Row r shows contents.entries[r - 1], and entry.index ties it to its place in the archive: three
// entries give 4 rows, with the entries in rows 1 to 3. Used after an opening and after a rebuild,
// and in both cases the list then has no unbuilt changes.
void TMainForm::ListArchive(ArchiveContents contents) {
    const auto count = static_cast<int32_t>(contents.entries.size());
    grid_.SetRowCount(count + 1);
    // An empty archive asks for 1 row and gets the minimum of 2, so a row of the former list would
    // stay visible if it were not blanked.
    if (count == 0) grid_.SetRow(1, {});
    for (int32_t row = 1; row <= count; ++row) {
        const ListedEntry& entry = contents.entries[static_cast<size_t>(row - 1)];
        grid_.SetRow(row, entryRow(entry), RowOrigin{entry.index, false});
    }
    grid_.Select(1, 1);
    // The path is read before contents is moved away, and the title is shown after the move
    // because Title() reads opened_.
    view_.ProposeOutputPath(contents.path);
    opened_ = std::move(contents);
    unbuiltChanges_ = false;
    view_.ListChanged();
    view_.ShowTitle(Title());
    ShowListCount();
}

// Takes the form back to plain building: without opened_, MenuRunClick makes its records from the
// rows, and the title names the application alone.
void TMainForm::ForgetArchive() {
    opened_.reset();
    view_.ShowTitle(Title());
}

void TMainForm::ShowOpenFailure(std::u16string_view path, const ArchiveOpening& opening) {
    std::u16string message;
    // Called when there are no contents, so the value none has to lead to a message too.
    switch (opening.failure) {
        case ArchiveOpenFailure::none:
        case ArchiveOpenFailure::unreadable: message = text::kArchiveUnreadable; break;
        case ArchiveOpenFailure::notAnArchive: message = text::kNotAnArchive; break;
        case ArchiveOpenFailure::damaged:
            message = text::kArchiveDamaged;
            for (const std::u16string& fault : opening.faults) {
                message += u"\r\n";
                message += fault;
            }
            // The list of faults can be shorter than their count, and the rest is given as a
            // number: with 25 counted and 10 listed, the last line says 15.
            if (opening.faultCount > opening.faults.size()) {
                message += u"\r\n";
                message += text::kMoreFaultsBefore;
                message += sizeText(opening.faultCount - opening.faults.size());
                message += text::kMoreFaultsAfter;
            }
            break;
    }
    ShowMessage(view_.MessageOwner(), message, path, MessageIcon::Error);
}

// Gives an entry new contents while its name, extension, type and level stay. The file is opened
// here for its size and to learn whether it can be read; its bytes are read later, by the build or
// an extraction. On failure the row is left as it was.
bool TMainForm::ReplaceRow(int32_t row, std::u16string_view path) {
    if (IsListEmpty() || row < 1 || row >= grid_.RowCount()) return false;
    const auto file = platform::pathKind(path) == platform::PathKind::file
                          ? platform::ReadableFile::open(path)
                          : std::nullopt;
    const auto time = platform::lastWriteTime(path);
    if (!file || !time) {
        ShowMessage(view_.MessageOwner(), text::kReplacementUnreadable, path, MessageIcon::Error);
        return false;
    }
    FileListGrid::Row cells = grid_.RowAt(row);
    cells[kColumnFileFullPath] = path;
    cells[kColumnDecodedSize] = sizeText(file->size());
    // The size in the archive is not known until the new contents are encoded.
    cells[kColumnStoredSize].clear();
    cells[kColumnTime] = timeText(*time);
    // archiveEntry is kept, so the row still stands for its entry and a later drop can replace it
    // again.
    RowOrigin origin = grid_.Origin(row);
    origin.changed = true;
    grid_.SetRow(row, std::move(cells), origin);
    unbuiltChanges_ = true;
    view_.ListChanged();
    return true;
}

void TMainForm::MenuExtractClick(int32_t tag) {
    RunCommand([&] {
        if (IsListEmpty()) return;
        // Tag 0 takes all data rows, any other tag the selection. Both ends are included: rows 2
        // to 4 give 3 numbers, which iota fills in as 2, 3 and 4.
        const RowRange range = tag == 0 ? RowRange{1, grid_.RowCount() - 1} : grid_.Selection();
        std::vector<int32_t> rows(static_cast<size_t>(range.bottom - range.top + 1));
        std::iota(rows.begin(), rows.end(), range.top);
        if (const auto folder = view_.AskExtractFolder()) ExtractInto(rows, *folder, true);
    });
}

// Returns the paths of the files that were written. Rows that failed are named in a message and
// are absent from the result, so the others can still be dragged; an exception leaves the result
// empty.
std::vector<std::u16string> TMainForm::ExtractSelectionForDrag() {
    std::vector<std::u16string> written;
    RunCommand([&] {
        // dragFolder_ can name one folder, so the previous one is removed before its path is
        // overwritten and nothing could find it again.
        RemoveDragFolder();
        if (IsListEmpty()) return;
        // A folder of its own for every drag: the files keep their entries' names, and the
        // place a file manager copies them from holds nothing else.
        const auto folder = std::filesystem::temp_directory_path() /
                            ("brimforge-drag" + platform::temporaryFileSuffix());
        std::filesystem::create_directories(folder);
        // Noted before the extraction, so that the folder is removed later even if the extraction
        // throws.
        dragFolder_ = folder.u16string();
        const RowRange range = grid_.Selection();
        std::vector<int32_t> rows(static_cast<size_t>(range.bottom - range.top + 1));
        std::iota(rows.begin(), rows.end(), range.top);
        written = ExtractInto(rows, dragFolder_, false);
    });
    return written;
}

void TMainForm::RemoveDragFolder() {
    if (dragFolder_.empty()) return;
    // Passing an error_code keeps a failed removal from throwing, which matters because the
    // destructor comes through here. The path is forgotten even if something could not be removed.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(dragFolder_), ignored);
    dragFolder_.clear();
}

// Shows one closing message at most. A failure means that nothing was written; otherwise the
// refused rows are listed, one to a line, even when others succeeded. A drag passes false for
// tellSuccess and so ends without a message when every row was written.
std::vector<std::u16string> TMainForm::ExtractInto(std::span<const int32_t> rows,
                                                   std::u16string_view folder, bool tellSuccess) {
    const ExtractionResult result =
        ExtractRows(grid_, opened_, rows, folder, [&](const std::u16string& path) {
            return ShowMessage(view_.MessageOwner(), text::kConfirmReplaceFile, path,
                               MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
        });
    if (result.failure) {
        ShowError(RebuildFailureText(*result.failure));
    } else if (!result.problems.empty()) {
        std::u16string message(text::kExtractIncomplete);
        for (const std::u16string& problem : result.problems) message += u"\r\n" + problem;
        ShowMessage(view_.MessageOwner(), message, folder, MessageIcon::Warning);
    } else if (tellSuccess) {
        ShowMessage(view_.MessageOwner(), text::kExtractCompleted, folder, MessageIcon::Information);
    }
    return result.written;
}

bool TMainForm::IsRowMarked(int32_t row) const {
    if (IsListEmpty() || !opened_) return false;
    const RowOrigin& origin = grid_.Origin(row);
    // The marks show how the list differs from the opened archive: entries to be encoded again,
    // and files that were added to it.
    return origin.changed || !origin.archiveEntry;
}

std::u16string TMainForm::Title() const {
    if (!opened_) return std::u16string(text::kApplicationTitle);
    return fileNameOf(opened_->path) + u" - " + std::u16string(text::kApplicationTitle);
}

bool TMainForm::MayDropChanges() {
    // Evaluated from left to right, so the question appears only when there are unbuilt changes
    // and the settings ask for confirmation.
    return !unbuiltChanges_ || !utils_.EnableConfirmNew() || Confirm(text::kConfirmDiscardChanges);
}

// ---- Progress ------------------------------------------------------------------------------

void TMainForm::ResetProgressPosition() { progressDone_ = 0; }

void TMainForm::SetProgressTotal(int32_t count) {
    // Without the lower bound a count of -1 would turn into 4,294,967,295.
    progressTotal_ = static_cast<uint32_t>(std::max(count, 0));
}

void TMainForm::StepProgress() { ++progressDone_; }

void TMainForm::UpdateProgressText() {
    // Three numbers of up to ten digits, five other characters and the terminator need 36 bytes at
    // most.
    char buffer[48];
    // Keeps a total of 0 away from the division below.
    if (progressTotal_ == 0) {
        std::snprintf(buffer, sizeof buffer, "0%% (0/0)");
    } else {
        // 64 bits: done x 100 leaves 32 bits from 42,949,673 entries on.
        const auto percent = static_cast<unsigned>(uint64_t{progressDone_} * 100u / progressTotal_);
        // The division drops the fraction, so the last step alone reaches 100: 199 of 200 shows
        // 99%.
        std::snprintf(buffer, sizeof buffer, "%u%% (%u/%u)", percent, unsigned{progressDone_},
                      unsigned{progressTotal_});
    }
    statusText_ = asciiToUtf16(buffer);
    view_.ShowStatusText(statusText_);
}

// Shows the size of the list with nothing done yet, as in 0% (0/12) for twelve files. Commands
// that change the number of rows call it afterwards, or the old total would stay on display.
void TMainForm::ShowListCount() {
    ResetProgressPosition();
    SetProgressTotal(GetFileCount());
    UpdateProgressText();
}

// ---- Commands ------------------------------------------------------------------------------

void TMainForm::MenuNewClick() {
    RunCommand([&] {
        if (!IsListEmpty()) {
            // Declining leaves the list, the opened archive and the note of unbuilt changes as
            // they were.
            if (utils_.EnableConfirmNew() && !Confirm(text::kConfirmClearList)) return;
            ClearList();
        }
        ForgetArchive();
        unbuiltChanges_ = false;
        ShowListCount();
    });
}

void TMainForm::MenuOpenClick() {
    RunCommand([&] {
        // Asked before the path, so that declining ends the command without a file dialog.
        // OpenArchive shows its own errors, which is why its result is not looked at.
        if (!MayDropChanges()) return;
        if (const auto path = view_.AskArchivePath()) OpenArchive(*path);
    });
}

void TMainForm::MenuReplaceClick() {
    RunCommand([&] {
        if (IsListEmpty()) return;
        const int32_t row = grid_.Selection().top;
        if (const auto path = view_.AskReplacementPath()) ReplaceRow(row, *path);
    });
}

void TMainForm::MenuRunClick() {
    RunCommand([&] {
        if (IsListEmpty()) {
            ShowError(text::kRunOnEmptyList);
            return;
        }
        const auto outputPath = view_.AskOutputPath();
        if (!outputPath) return;
        // Entry rows may have no file to read, and unchanged ones are to be copied, so an opened
        // archive takes a way of its own.
        if (opened_) return RebuildOpenedArchive(*outputPath);
        ResetProgressPosition();
        UpdateProgressText();
        view_.PaintNow();
        const int32_t count = GetFileCount();
        TArrayBrimforgeTargetFileInfo records;
        // A catch of its own gives the tool's message for a lack of memory; RunCommand would show
        // the text of what() instead.
        try {
            records.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            ShowError(text::kMemoryAllocationFailed);
            return;
        }
        SetProgressTotal(count);
        for (int32_t i = 0; i < count; ++i) {
            // Record i comes from row i + 1, past the header.
            const FileListGrid::Row& row = grid_.RowAt(i + 1);
            TBrimforgeTargetFileInfo& record = records[static_cast<size_t>(i)];
            record.FileFullPath = row[kColumnFileFullPath];
            record.Name = row[kColumnName];
            record.Ext = row[kColumnExt];
            // The cells keep type and level as texts, so both are turned back into numbers for the
            // build.
            record.EncodeType = NameToEncodeType(row[kColumnEncode]);
            record.CompressionLevel =
                TextToCompressionLevel(platform::utf16ToUtf8(row[kColumnCompressionLevel]));
            record.PreEncoded = false;  // only a list file can say that a file is encoded already
        }
        // The form goes along as userData, which the static callback casts back. When the result
        // is false, no message is shown here and unbuiltChanges_ keeps its value.
        if (utils_.BuildArchive(view_.MessageOwner(), lumbra::archive::kKindByte,
                                lumbra::archive::kFlagByte, records,
                                &TMainForm::BuildProgressCallback, this, *outputPath)) {
            unbuiltChanges_ = false;
            ShowMessage(view_.MessageOwner(), text::kBuildCompleted, *outputPath,
                        MessageIcon::Information);
        }
    });
}

// The progress is not stepped during a rebuild: it shows 0 of the count before it and the full
// total after it. On failure the list and opened_ stay, so the user can change rows or try again.
void TMainForm::RebuildOpenedArchive(const std::u16string& outputPath) {
    ResetProgressPosition();
    SetProgressTotal(GetFileCount());
    UpdateProgressText();
    view_.PaintNow();
    RebuildOutcome outcome = RebuildArchive(grid_, *opened_, outputPath);
    if (outcome.failure) {
        ShowError(RebuildFailureText(*outcome.failure));
        return;
    }
    progressDone_ = progressTotal_;
    UpdateProgressText();
    ShowMessage(view_.MessageOwner(), text::kBuildCompleted, outputPath, MessageIcon::Information);
    // The rows now stand for the new archive, which the next build copies from.
    if (outcome.written) {
        ListArchive(std::move(*outcome.written));
    } else {
        // The archive was written but the rebuild could not read it back. Opening it in the usual
        // way either lists it or tells the user why it cannot be listed.
        OpenArchive(outputPath);
    }
}

int32_t TMainForm::BuildProgressCallback(void* userData, int32_t /*index*/, int32_t /*count*/) {
    // The form counts the calls itself: the entries are recorded in list order.
    TMainForm& form = *static_cast<TMainForm*>(userData);
    // The build has not returned to the window at this point, so every step is painted at once.
    form.StepProgress();
    form.UpdateProgressText();
    form.view_.PaintNow();
    return kBuildGoesOn;
}

void TMainForm::MenuExitClick() { view_.PostClose(); }

bool TMainForm::CloseQuery() {
    // Keeps this value if the question itself throws, so that an error cannot make the window
    // impossible to close.
    bool mayClose = true;
    RunCommand([&] { mayClose = !utils_.EnableConfirmExit() || Confirm(text::kConfirmExit); });
    return mayClose;
}

void TMainForm::MenuReloadConfigClick() {
    RunCommand([&] {
        LoadConfigFile();
        const int32_t limit = utils_.MaxFileCount();
        // Declining keeps the longer list; CanAddFile then holds back new files until the count is
        // below the limit again.
        if (limit >= GetFileCount() || !Confirm(text::kConfirmTrimList)) return;
        unbuiltChanges_ = true;
        if (limit > 0) {
            // The limit counts files and the grid counts the header too: a limit of 100 needs 101
            // rows, and the rows after them are dropped from the end of the list.
            grid_.SetRowCount(limit + 1);
            view_.ListChanged();
        } else {
            // SetRowCount would raise a smaller count to its minimum and keep row 1 with its
            // contents, so a limit of 0 or less empties the list instead.
            ClearList();
        }
        ShowListCount();
    });
}

void TMainForm::MenuAboutClick() {
    RunCommand([&] {
        std::u16string about(text::kAboutProgramVersion);
        about += GetManagerVersionText(manager_);
        about += u"\r\n\r\n";
        about += GetPluginVersionText(manager_);
        ShowMessage(view_.MessageOwner(), about, text::kAboutCaption, MessageIcon::Information);
    });
}

void TMainForm::MenuENCTChangeClick(int32_t tag) {
    RunCommand([&] { SetEncodeTypeOfSelection(tag); });
}

void TMainForm::MenuCMPLChangeClick(int32_t tag) {
    RunCommand([&] { SetCompressionLevelOfSelection(tag); });
}

void TMainForm::SetEncodeTypeOfSelection(int32_t encodeType) {
    WriteSelection(kColumnEncode, EncodeTypeToName(encodeType));
}

void TMainForm::SetCompressionLevelOfSelection(int32_t level) {
    WriteSelection(kColumnCompressionLevel, levelText(level));
}

// Shared by the type and level commands, so both mark the rows they change in the same way.
void TMainForm::WriteSelection(int32_t column, const std::u16string& text) {
    if (IsListEmpty()) return;
    const RowRange selection = grid_.Selection();
    for (int32_t row = selection.top; row <= selection.bottom; ++row) {
        // Choosing the value that a row has already leaves its origin alone, so an untouched entry
        // is still copied byte for byte. Going back to the old value later does not clear the
        // mark.
        if (grid_.Cell(column, row) == text) continue;
        grid_.SetCell(column, row, text);
        // The archive's stored bytes no longer match the row: they are encoded again from
        // the entry's contents.
        RowOrigin origin = grid_.Origin(row);
        origin.changed = true;
        grid_.SetOrigin(row, origin);
        unbuiltChanges_ = true;
    }
    view_.ListChanged();
}

void TMainForm::MenuDeleteClick() {
    RunCommand([&] {
        if (IsListEmpty()) return;
        if (utils_.EnableConfirmDelete() && !Confirm(text::kConfirmDelete)) return;
        const RowRange selection = grid_.Selection();
        // Both ends belong to the selection: rows 2 to 4 are 3 files.
        const int32_t removed = selection.bottom - selection.top + 1;
        if (removed == GetFileCount()) {
            ClearList();
        } else {
            grid_.DeleteRows(selection);
            view_.ListChanged();
        }
        unbuiltChanges_ = true;
        ShowListCount();
    });
}

// ---- Messages ------------------------------------------------------------------------------

void TMainForm::WarnListFull() {
    ShowMessage(view_.MessageOwner(), text::kListFull, text::kCaptionWarning, MessageIcon::Warning);
}

void TMainForm::WarnAddFailed(std::u16string_view path) {
    // The setting silences the message only; the file is left out of the list either way.
    if (!utils_.EnableWarningOnAddFailed()) return;
    ShowMessage(view_.MessageOwner(), text::kAddFailed, path, MessageIcon::Warning);
}

// Any answer other than Yes counts as a refusal.
bool TMainForm::Confirm(std::u16string_view question) {
    return ShowMessage(view_.MessageOwner(), question, text::kCaptionConfirm, MessageIcon::Question,
                       MessageButtons::YesNo) == MessageAnswer::Yes;
}

void TMainForm::ShowError(std::u16string_view message) {
    ShowMessage(view_.MessageOwner(), message, text::kCaptionError, MessageIcon::Error);
}

}  // namespace brimforge
