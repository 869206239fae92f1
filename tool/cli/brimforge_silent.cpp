/*
 * Turns a command line and a list file into one archive build. Execute runs the steps in a fixed
 * order: arguments, settings, list, plug-ins, build. The settings must come before the list,
 * because ReadListLine asks utils_ for the entry limit, the encode settings of an extension and
 * whether to warn. LoadListFile hands each line to ReadListLine, which fills one record and enters
 * its name in acceptedNames_, so that later lines can be checked against it. RunSilentMode wraps
 * one such run and turns its outcome, or an exception, into a SilentModeResult.
 */
#include "tool/cli/brimforge_silent.h"

#include <algorithm>
#include <array>

#include "common/archive_format.h"
#include "common/path_parts.h"
#include "lumbra/plugin.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tool/build/entry_names.h"
#include "tool/messages/console_notes.h"
#include "tool/messages/messages.h"
#include "tool/settings/integer_text.h"
#include "tool/settings/list_file.h"
#include "tool/settings/text_compare.h"
#include "tool/settings/text_file.h"

namespace brimforge {
namespace {

// ReadListLine indexes fields[0] to fields[5] on the strength of this count alone. The note built
// by wrongFieldCount spells out the 6 in its text, so the two change together.
constexpr size_t kListFieldCount = 6;
constexpr uint32_t kHighestLevel = 5;

// Unloads the plug-ins however the build ends.
class LoadedPlugins {
public:
    explicit LoadedPlugins(TBrimforgeUtils& utils) : utils_(utils) {}
    LoadedPlugins(const LoadedPlugins&) = delete;
    LoadedPlugins& operator=(const LoadedPlugins&) = delete;
    ~LoadedPlugins() { utils_.UnloadPlugins(); }

private:
    // Only borrowed: the object must be destroyed before the TBrimforgeUtils it refers to.
    TBrimforgeUtils& utils_;
};

}  // namespace

// IniFileName starts as the settings path derived from the program's own path, so -ini merely
// replaces a default. programFileName_ is a copy, so programPath need not outlive the constructor.
TBrimforgeSilent::TBrimforgeSilent(std::vector<std::u16string> arguments,
                                   std::u16string_view programPath,
                                   const LumbraManagerFunctions& manager)
    : IniFileName(SettingsPathOfProgram(programPath)),
      utils_(manager),
      arguments_(std::move(arguments)),
      programFileName_(programPath.substr(lumbra::fileNameStart(programPath))) {}

// Reads the arguments as pairs: an option points pendingValue at the member that the next argument
// fills. A value is taken as it stands, even if it starts with "-", and a repeated option
// overwrites the earlier value. After a false, members set by earlier pairs keep their new values.
bool TBrimforgeSilent::ParseCommandLine() {
    std::u16string* pendingValue = nullptr;
    for (size_t i = 0; i < arguments_.size(); ++i) {
        const std::u16string& argument = arguments_[i];
        if (pendingValue != nullptr) {
            *pendingValue = argument;
            // Set even if the value equals the default path: Execute notes a missing settings file
            // only when the user named one.
            iniFileNamed_ = iniFileNamed_ || pendingValue == &IniFileName;
            pendingValue = nullptr;
            continue;
        }
        // An option in last place has no value to take. Refusing it here also means the loop
        // cannot end with pendingValue still set.
        if (argument.empty() || (argument.front() != u'-' && argument.front() != u'/') ||
            i + 1 == arguments_.size()) {
            return false;
        }
        const std::u16string_view option = std::u16string_view(argument).substr(1);
        if (EqualsIgnoreCase(option, u"list")) {
            pendingValue = &ListFileName;
        } else if (EqualsIgnoreCase(option, u"out")) {
            pendingValue = &OutFileName;
        } else if (EqualsIgnoreCase(option, u"ini")) {
            pendingValue = &IniFileName;
        } else {
            return false;
        }
    }
    // Also catches -list with an empty value, which the loop accepts.
    return !ListFileName.empty();
}

bool TBrimforgeSilent::Execute() {
    if (!ParseCommandLine()) {
        ShowMessage(nullptr, text::usageText(programFileName_), text::kCaptionError,
                    MessageIcon::Warning);
        return false;
    }
    // Missing settings mean the defaults, which is easy to miss when a file was named.
    if (iniFileNamed_ && lumbra::platform::pathKind(IniFileName) != lumbra::platform::PathKind::file) {
        ShowConsoleNote(notes::noSettingsFile(IniFileName));
    }
    if (!utils_.LoadConfig(IniFileName)) {
        ShowMessage(nullptr, text::kConfigLoadFailed, text::kCaptionError, MessageIcon::Error);
        return false;
    }
    TArrayBrimforgeTargetFileInfo records;
    if (!LoadListFile(records)) {
        ShowMessage(nullptr, text::kListFileLoadFailed, text::kCaptionError, MessageIcon::Warning);
        NotePackedLines(0);
        return false;
    }
    // Loaded after the list, so a list without a usable entry ends the run before any plug-in is
    // loaded.
    if (!utils_.LoadPlugins()) {
        ShowMessage(nullptr, text::kPluginLoadFailed, text::kCaptionError, MessageIcon::Error);
        NotePackedLines(0);
        return false;
    }
    // Created only once LoadPlugins has succeeded; the failure path above returns without calling
    // UnloadPlugins.
    const LoadedPlugins plugins(utils_);
    // LoadListFile returned true, so FileCount equals records.size() and is at least 1.
    archiveWritten_ = utils_.BuildArchive(nullptr, lumbra::archive::kKindByte,
                                          lumbra::archive::kFlagByte,
                                          std::span(records).first(static_cast<size_t>(FileCount)),
                                          nullptr, nullptr, OutFileName);
    if (!archiveWritten_) {
        ShowMessage(nullptr, text::kSilentBuildFailed, text::kCaptionError, MessageIcon::Error);
    }
    NotePackedLines(archiveWritten_ ? static_cast<size_t>(FileCount) : 0);
    // True after a failed build as well: the program is to end either way, and ArchiveWritten
    // tells the two outcomes apart.
    return true;
}

// Silent while listLineCount_ is unset, which is the case when the text of the list file could not
// be had.
void TBrimforgeSilent::NotePackedLines(size_t packed) const {
    if (listLineCount_) ShowConsoleNote(notes::packedListLines(packed, *listLineCount_));
}

// Resets everything an earlier call left behind, so it can be called again. False covers three
// cases: no text, no accepted line, and a list given up at the entry limit.
bool TBrimforgeSilent::LoadListFile(TArrayBrimforgeTargetFileInfo& records) {
    records.clear();
    acceptedNames_.clear();
    limitQuestionAsked_ = false;
    listLineCount_.reset();
    FileCount = 0;
    const auto text =
        ReadTextFile(ListFileName, [&] { ShowConsoleNote(notes::waitingForListFile(ListFileName)); });
    if (!text) return false;
    const std::vector<std::u16string_view> lines = SplitLines(*text);
    // Counted before any line is judged, so the total includes lines that are skipped later and is
    // known even if the list is given up halfway.
    listLineCount_ = static_cast<size_t>(
        std::ranges::count_if(lines, [](std::u16string_view line) { return !TrimBlanks(line).empty(); }));
    for (size_t i = 0; i < lines.size(); ++i) {
        // A fresh record for each line, since a rejected line may have filled in part of it.
        TBrimforgeTargetFileInfo record;
        switch (ReadListLine(lines[i], i + 1, record)) {
            case LineVerdict::Accept:
                records.push_back(std::move(record));
                break;
            case LineVerdict::Reject:
                break;
            case LineVerdict::RejectList:
                // FileCount is still 0 from the reset above, so it agrees with the emptied
                // records.
                records.clear();
                return false;
        }
    }
    FileCount = static_cast<int32_t>(records.size());
    return !records.empty();
}

// Checks the field count, the source file, the name, duplicates and the entry limit, in that
// order. Encode settings are filled in after that, and the name is recorded last, when nothing can
// refuse the line any more.
TBrimforgeSilent::LineVerdict TBrimforgeSilent::ReadListLine(std::u16string_view line,
                                                             size_t lineNumber,
                                                             TBrimforgeTargetFileInfo& record) {
    const std::vector<std::u16string> fields = SplitListLine(line);
    // A line without fields is passed over with no note.
    if (fields.empty()) return LineVerdict::Reject;
    const auto skip = [lineNumber](std::u16string_view reason) {
        ShowConsoleNote(notes::listLineSkipped(lineNumber, reason));
        return LineVerdict::Reject;
    };
    if (fields.size() != kListFieldCount) {
        std::u16string message(text::kLineIgnored);
        message += line;
        ShowMessage(nullptr, message, text::kCaptionWarning, MessageIcon::Warning);
        return skip(notes::wrongFieldCount(fields.size()));
    }
    const std::u16string& path = fields[0];
    if (lumbra::platform::pathKind(path) != lumbra::platform::PathKind::file) {
        return skip(notes::noSuchFile(path));
    }
    if (!EntryNameFits(fields[1], fields[2])) {
        WarnAddFailed(fields[1], fields[2], path);
        return skip(notes::nameDoesNotFit(fields[1], fields[2]));
    }
    record.FileFullPath = path;
    record.Name = fields[1];
    record.Ext = fields[2];
    // Only when both fields are empty do name and extension come from the path; a single empty
    // field is kept as given.
    if (record.Name.empty() && record.Ext.empty() &&
        !SplitEntryName(record.FileFullPath, record.Name, record.Ext)) {
        WarnAddFailed(record.Name, record.Ext, path);
        return skip(notes::nameDoesNotFit(record.Name, record.Ext));
    }
    if (const auto firstLine = LineOfAccepted(record.Name, record.Ext)) {
        WarnAddFailed(record.Name, record.Ext, path);
        return skip(notes::duplicateOf(record.Name, record.Ext, *firstLine));
    }
    // With a limit of 100 the question comes at the 101st acceptable line. Yes gives up the whole
    // list; any other answer lets this and all later entries in without asking again.
    if (!limitQuestionAsked_ && std::ssize(acceptedNames_) >= utils_.MaxFileCount()) {
        if (ShowMessage(nullptr, text::kListLimitQuestion, text::kCaptionWarning,
                        MessageIcon::Warning, MessageButtons::YesNo) == MessageAnswer::Yes) {
            return LineVerdict::RejectList;
        }
        limitQuestionAsked_ = true;
    }
    record.EncodeType = ParseIntegerOr(fields[3], -1);
    record.CompressionLevel = ParseIntegerOr(fields[4], -1);
    record.PreEncoded = ParseIntegerOr(fields[5], 0) != 0;
    // An encode type that is no integer has become -1 above, so it leads here too. The level check
    // below follows the lookup so that it covers the level from either source.
    if (record.EncodeType == -1) {
        utils_.LookupEncodeSetting(record.Name, record.Ext, record.EncodeType,
                                   record.CompressionLevel);
    }
    // Read as unsigned, so every negative level, -1 included, becomes the highest too.
    if (static_cast<uint32_t>(record.CompressionLevel) > kHighestLevel) {
        // For example, -1 reads as 4294967295 and 9 as 9; both exceed 5 and become 5, while 0 to 5
        // stay.
        record.CompressionLevel = static_cast<int32_t>(kHighestLevel);
    }
    // Only accepted lines get here, so a skipped line leaves its name free for a later one. The
    // key must be built as in LineOfAccepted.
    acceptedNames_.emplace(lumbra::entryNameKey(record.Name, record.Ext), lineNumber);
    return LineVerdict::Accept;
}

std::optional<size_t> TBrimforgeSilent::LineOfAccepted(std::u16string_view name,
                                                       std::u16string_view ext) const {
    const auto found = acceptedNames_.find(lumbra::entryNameKey(name, ext));
    if (found == acceptedNames_.end()) return std::nullopt;
    return found->second;
}

// The setting silences only the message; the console note that skip writes appears regardless.
void TBrimforgeSilent::WarnAddFailed(std::u16string_view name, std::u16string_view ext,
                                     std::u16string_view path) const {
    if (!utils_.EnableWarningOnAddFailed()) return;
    ShowMessage(nullptr, text::kAddFailed, text::addFailedCaption(name, ext, path),
                MessageIcon::Warning);
}

SilentModeResult RunSilentMode(std::vector<std::u16string> arguments,
                               std::u16string_view programPath,
                               const LumbraManagerFunctions& manager) {
    SilentModeResult result;
    // An exception leaves both flags false and its text in uncaughtError. FileReadError supplies
    // UTF-16 text itself, while what() is converted as UTF-8.
    try {
        TBrimforgeSilent silent(std::move(arguments), programPath, manager);
        result.programEnds = silent.Execute();
        result.archiveWritten = result.programEnds && silent.ArchiveWritten();
    } catch (const FileReadError& error) {
        result = SilentModeResult{false, false, error.Text()};
    } catch (const std::exception& error) {
        result = SilentModeResult{false, false, lumbra::platform::utf8ToUtf16(error.what())};
    }
    return result;
}

}  // namespace brimforge
