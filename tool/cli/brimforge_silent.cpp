#include "tool/cli/brimforge_silent.h"

#include <algorithm>
#include <array>

#include "common/archive_format.h"
#include "common/path_parts.h"
#include "lumbra/plugin.h"
#include "platform/file_status.h"
#include "platform/path_resolution.h"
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

bool TBrimforgeSilent::ParseCommandLine() {
    std::u16string* pendingValue = nullptr;
    for (size_t i = 0; i < arguments_.size(); ++i) {
        const std::u16string& argument = arguments_[i];
        if (pendingValue != nullptr) {
            *pendingValue = argument;
            iniFileNamed_ = iniFileNamed_ || pendingValue == &IniFileName;
            pendingValue = nullptr;
            continue;
        }
        if (argument.empty() || (argument.front() != u'-' && argument.front() != u'/')) {
            return false;
        }
        const std::u16string_view option = std::u16string_view(argument).substr(1);
        if (EqualsIgnoreCase(option, u"strict")) {
            Strict = true;
            continue;
        }
        if (i + 1 == arguments_.size()) return false;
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
    return !ListFileName.empty();
}

bool TBrimforgeSilent::Execute() {
    if (!ParseCommandLine()) {
        ShowMessage(nullptr, text::usageText(programFileName_), text::kCaptionError,
                    MessageIcon::Warning);
        ShowConsoleNote(notes::unusableArguments());
        return false;
    }
    // Missing settings mean the defaults, which is easy to miss when a file was named.
    if (iniFileNamed_ && lumbra::platform::pathKind(IniFileName) != lumbra::platform::PathKind::file) {
        ShowConsoleNote(notes::noSettingsFile(IniFileName));
    }
    if (!utils_.LoadConfig(IniFileName)) {
        ShowMessage(nullptr, text::kConfigLoadFailed, text::kCaptionError, MessageIcon::Error);
        ShowConsoleNote(notes::settingsOutOfMemory(IniFileName));
        return false;
    }
    TArrayBrimforgeTargetFileInfo records;
    const bool listLoaded = LoadListFile(records);
    // A script that asked for every line learns of a skipped one from the exit code, and a
    // window would only wait for a user who is not there.
    if (Strict && skippedLines_ > 0) {
        ShowMessage(nullptr, text::kSilentBuildFailed, text::kCaptionError, MessageIcon::Error);
        ShowConsoleNote(notes::strictRefusal(skippedLines_));
        NotePackedLines(0);
        return true;
    }
    if (!listLoaded) {
        ShowMessage(nullptr, text::kListFileLoadFailed, text::kCaptionError, MessageIcon::Warning);
        if (!listFailure_.empty()) ShowConsoleNote(listFailure_);
        NotePackedLines(0);
        return false;
    }
    if (!utils_.LoadPlugins()) {
        ShowMessage(nullptr, text::kPluginLoadFailed, text::kCaptionError, MessageIcon::Error);
        NotePluginFolder();
        NotePackedLines(0);
        return false;
    }
    const LoadedPlugins plugins(utils_);
    archiveWritten_ = BuildStoppable(std::span(records).first(static_cast<size_t>(FileCount)));
    if (!archiveWritten_) {
        ShowMessage(nullptr, text::kSilentBuildFailed, text::kCaptionError, MessageIcon::Error);
    }
    NotePackedLines(archiveWritten_ ? static_cast<size_t>(FileCount) : 0);
    return true;
}

namespace {

// The build's progress callback of the command-line mode: it shows nothing, and stops the build
// once a stop signal has come.
struct StopWatch {
    const std::function<int()>& stopSignal;
    int signal = 0;
    size_t recorded = 0;
};

int32_t GoOnUnlessStopped(void* userData, int32_t index, int32_t) {
    auto& watch = *static_cast<StopWatch*>(userData);
    watch.recorded = static_cast<size_t>(index) + 1;
    watch.signal = watch.stopSignal();
    return watch.signal == 0 ? 1 : 0;
}

}  // namespace

// The build stops through its own way to cancel: the entries read so far are let go and no
// file is written. A signal that comes while the manager saves lets the save finish: it writes
// what is already in memory, and replaces the archive whole or not at all.
bool TBrimforgeSilent::BuildStoppable(std::span<const TBrimforgeTargetFileInfo> records) {
    const lumbra::platform::StopSignalWatch stopSignals;
    StopWatch watch{StopSignal};
    const bool written = utils_.BuildArchive(nullptr, lumbra::archive::kKindByte, lumbra::archive::kFlagByte,
                                             records, GoOnUnlessStopped, &watch, OutFileName);
    if (!written && watch.signal != 0) {
        stoppedBy_ = watch.signal;
        ShowConsoleNote(notes::stoppedBySignal(lumbra::platform::stopSignalName(watch.signal),
                                               watch.recorded, records.size()));
    }
    return written;
}

void TBrimforgeSilent::NotePluginFolder() const {
    const TConfig& config = utils_.Config();
    std::optional<std::u16string> directory = config.PluginDirectory();
    if (directory) directory = lumbra::platform::absolutePath(*directory);
    const std::u16string_view settingsFile = config.PluginDirectorySettingsFile();
    ShowConsoleNote(notes::noPlugins(
        directory, settingsFile.empty() ? std::u16string() : lumbra::platform::absolutePath(settingsFile)));
}

// Silent while listLineCount_ is unset, which is the case when the text of the list file could not
// be had.
void TBrimforgeSilent::NotePackedLines(size_t packed) const {
    if (listLineCount_) ShowConsoleNote(notes::packedListLines(packed, *listLineCount_));
}

bool TBrimforgeSilent::LoadListFile(TArrayBrimforgeTargetFileInfo& records) {
    records.clear();
    acceptedNames_.clear();
    limitQuestionAsked_ = false;
    listLineCount_.reset();
    skippedLines_ = 0;
    listFailure_.clear();
    FileCount = 0;
    std::string failure;
    const auto text = ReadTextFile(
        ListFileName, [&] { ShowConsoleNote(notes::waitingForListFile(ListFileName)); }, &failure);
    if (!text) {
        listFailure_ = notes::listFileUnreadable(ListFileName, failure);
        return false;
    }
    const std::vector<std::u16string_view> lines = SplitLines(*text);
    listLineCount_ = static_cast<size_t>(
        std::ranges::count_if(lines, [](std::u16string_view line) { return !TrimBlanks(line).empty(); }));
    for (size_t i = 0; i < lines.size(); ++i) {
        TBrimforgeTargetFileInfo record;
        switch (ReadListLine(lines[i], i + 1, record)) {
            case LineVerdict::Accept:
                records.push_back(std::move(record));
                break;
            case LineVerdict::Reject:
                break;
            case LineVerdict::RejectList:
                records.clear();
                listFailure_ = notes::listStoppedAtLimit(i + 1, utils_.MaxFileCount());
                return false;
        }
    }
    FileCount = static_cast<int32_t>(records.size());
    if (records.empty()) listFailure_ = notes::listHasNoEntry(ListFileName);
    return !records.empty();
}

TBrimforgeSilent::LineVerdict TBrimforgeSilent::ReadListLine(std::u16string_view line,
                                                             size_t lineNumber,
                                                             TBrimforgeTargetFileInfo& record) {
    const std::vector<std::u16string> fields = SplitListLine(line);
    if (fields.empty()) return LineVerdict::Reject;
    const auto skip = [this, lineNumber](std::u16string_view reason) {
        ++skippedLines_;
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
    if (record.Name.empty() && record.Ext.empty() &&
        !SplitEntryName(record.FileFullPath, record.Name, record.Ext)) {
        WarnAddFailed(record.Name, record.Ext, path);
        return skip(notes::nameDoesNotFit(record.Name, record.Ext));
    }
    if (const auto firstLine = LineOfAccepted(record.Name, record.Ext)) {
        WarnAddFailed(record.Name, record.Ext, path);
        return skip(notes::duplicateOf(record.Name, record.Ext, *firstLine));
    }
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
    if (record.EncodeType == -1) {
        utils_.LookupEncodeSetting(record.Name, record.Ext, record.EncodeType,
                                   record.CompressionLevel);
    }
    // Read as unsigned, so every negative level, -1 included, becomes the highest too.
    if (static_cast<uint32_t>(record.CompressionLevel) > kHighestLevel) {
        record.CompressionLevel = static_cast<int32_t>(kHighestLevel);
    }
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
    try {
        TBrimforgeSilent silent(std::move(arguments), programPath, manager);
        result.programEnds = silent.Execute();
        result.archiveWritten = result.programEnds && silent.ArchiveWritten();
        result.stoppedBy = result.programEnds ? silent.StoppedBy() : 0;
    } catch (const FileReadError& error) {
        result = SilentModeResult{false, false, 0, error.Text(),
                                  notes::settingsUnreadable(error.Path(), error.Reason())};
    } catch (const std::exception& error) {
        result = SilentModeResult{false, false, 0, lumbra::platform::utf8ToUtf16(error.what()), {}};
    }
    return result;
}

}  // namespace brimforge
