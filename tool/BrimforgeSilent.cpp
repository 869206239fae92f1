/*
 * Builds an archive from the command line without a window. RunSilentMode creates the object and
 * calls Execute, which parses the arguments, loads the settings, reads the list file into records,
 * loads the plug-ins and builds. The settings must come before the list, because reading a line
 * uses the file limit, the warning switch and the encode settings. Execute's result says whether
 * the program ends here, not whether the archive was written; that is kept in archiveWritten_.
 * RunProgram goes on to the main window when the result is false.
 */
#include "tool/BrimforgeSilent.h"

#include <algorithm>
#include <array>

#include "lumbra/plugin.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tool/IntegerText.h"
#include "tool/ListFile.h"
#include "tool/LumbraUtils.h"
#include "tool/Messages.h"
#include "tool/TextCompare.h"
#include "tool/TextFile.h"

namespace brimforge {
namespace {

constexpr int32_t kPackerKind = 3;
constexpr int32_t kPackerFlag = 0;
constexpr size_t kListFieldCount = 6;
constexpr uint32_t kHighestLevel = 5;

// Index of the first character after the last separator of either kind: 4 for "bin/tool", 0 for a
// path without one. A path that ends in a separator gives its length, which substr accepts and
// turns into empty text.
size_t fileNameStart(std::u16string_view path) {
    const size_t separator = path.find_last_of(u"/\\");
    return separator == std::u16string_view::npos ? 0 : separator + 1;
}

std::u16string folded(std::u16string_view text) {
    std::u16string result(text);
    std::ranges::transform(result, result.begin(), FoldCase);
    return result;
}

// Unloads the plug-ins however the build ends.
class LoadedPlugins {
public:
    explicit LoadedPlugins(TBrimforgeUtils& utils) : utils_(utils) {}
    LoadedPlugins(const LoadedPlugins&) = delete;
    LoadedPlugins& operator=(const LoadedPlugins&) = delete;
    ~LoadedPlugins() { utils_.UnloadPlugins(); }

private:
    TBrimforgeUtils& utils_;
};

}  // namespace

TBrimforgeSilent::TBrimforgeSilent(std::vector<std::u16string> arguments,
                                   std::u16string_view programPath,
                                   const LumbraManagerFunctions& manager)
    : IniFileName(SettingsPathOfProgram(programPath)),
      utils_(manager),
      arguments_(std::move(arguments)),
      programFileName_(programPath.substr(fileNameStart(programPath))) {}

// Reads pairs of option and value. pendingValue points to the member that the next argument fills,
// so a value is taken as it stands, even if it starts with a dash. An option given twice keeps its
// last value.
bool TBrimforgeSilent::ParseCommandLine() {
    std::u16string* pendingValue = nullptr;
    for (size_t i = 0; i < arguments_.size(); ++i) {
        const std::u16string& argument = arguments_[i];
        if (pendingValue != nullptr) {
            *pendingValue = argument;
            pendingValue = nullptr;
            continue;
        }
        // An option in last place has no value and is refused, so the loop cannot end with
        // pendingValue still set.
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
    // Only the list is required. This also refuses an empty value given for it.
    return !ListFileName.empty();
}

bool TBrimforgeSilent::Execute() {
    if (!ParseCommandLine()) {
        ShowMessage(nullptr, text::usageText(programFileName_), text::kCaptionError,
                    MessageIcon::Warning);
        return false;
    }
    if (!utils_.LoadConfig(IniFileName)) {
        ShowMessage(nullptr, text::kConfigLoadFailed, text::kCaptionError, MessageIcon::Error);
        return false;
    }
    TArrayBrimforgeTargetFileInfo records;
    if (!LoadListFile(records)) {
        ShowMessage(nullptr, text::kListFileLoadFailed, text::kCaptionError, MessageIcon::Warning);
        return false;
    }
    // Loaded after the list was read, so that an unusable list costs no plug-in loading.
    if (!utils_.LoadPlugins()) {
        ShowMessage(nullptr, text::kPluginLoadFailed, text::kCaptionError, MessageIcon::Error);
        return false;
    }
    // Created only once loading succeeded; it unloads when Execute returns or when BuildArchive
    // throws.
    const LoadedPlugins plugins(utils_);
    archiveWritten_ = utils_.BuildArchive(nullptr, kPackerKind, kPackerFlag,
                                          std::span(records).first(static_cast<size_t>(FileCount)),
                                          nullptr, nullptr, OutFileName);
    if (!archiveWritten_) {
        ShowMessage(nullptr, text::kSilentBuildFailed, text::kCaptionError, MessageIcon::Error);
    }
    // True even when the build failed: the user has been told, and the program ends with its
    // failure code instead of opening the window.
    return true;
}

// Clears the state of an earlier call, then collects the accepted lines in file order. A rejected
// line is skipped, while RejectList drops the records gathered so far. A list without one accepted
// line counts as a failure.
bool TBrimforgeSilent::LoadListFile(TArrayBrimforgeTargetFileInfo& records) {
    records.clear();
    acceptedNames_.clear();
    limitQuestionAsked_ = false;
    FileCount = 0;
    const auto text = ReadTextFile(ListFileName);
    if (!text) return false;
    for (const std::u16string_view line : SplitLines(*text)) {
        TBrimforgeTargetFileInfo record;
        switch (ReadListLine(line, record)) {
            case LineVerdict::Accept:
                records.push_back(std::move(record));
                break;
            case LineVerdict::Reject:
                break;
            case LineVerdict::RejectList:
                records.clear();
                return false;
        }
    }
    FileCount = static_cast<int32_t>(records.size());
    return !records.empty();
}

// Checks one line and fills the record. The fields are path, name, extension, encode type,
// compression level and pre-encoded flag. Name and extension must be final before the duplicate
// check, and the names are remembered only on acceptance, so a rejected line does not block a
// later one with the same name.
TBrimforgeSilent::LineVerdict TBrimforgeSilent::ReadListLine(std::u16string_view line,
                                                             TBrimforgeTargetFileInfo& record) {
    const std::vector<std::u16string> fields = SplitListLine(line);
    // A line without fields is skipped with no message, unlike one with the wrong number of
    // fields.
    if (fields.empty()) return LineVerdict::Reject;
    if (fields.size() != kListFieldCount) {
        std::u16string message(text::kLineIgnored);
        message += line;
        ShowMessage(nullptr, message, text::kCaptionWarning, MessageIcon::Warning);
        return LineVerdict::Reject;
    }
    const std::u16string& path = fields[0];
    if (lumbra::platform::pathKind(path) != lumbra::platform::PathKind::file) {
        return LineVerdict::Reject;
    }
    if (!EntryNameFits(fields[1], fields[2])) {
        WarnAddFailed(fields[1], fields[2], path);
        return LineVerdict::Reject;
    }
    record.FileFullPath = path;
    record.Name = fields[1];
    record.Ext = fields[2];
    // Only when both fields are empty are they derived from the path; a name given without an
    // extension stays as it is.
    if (record.Name.empty() && record.Ext.empty() &&
        !SplitEntryName(record.FileFullPath, record.Name, record.Ext)) {
        WarnAddFailed(record.Name, record.Ext, path);
        return LineVerdict::Reject;
    }
    if (IsDuplicate(record.Name, record.Ext)) {
        WarnAddFailed(record.Name, record.Ext, path);
        return LineVerdict::Reject;
    }
    // With a limit of 200, the question comes at the 201st line that passed the checks above, so
    // duplicates do not count towards it. Yes gives up the whole list; any other answer accepts
    // this line and all later ones without asking again.
    if (!limitQuestionAsked_ && std::ssize(acceptedNames_) >= utils_.MaxFileCount()) {
        if (ShowMessage(nullptr, text::kListLimitQuestion, text::kCaptionWarning,
                        MessageIcon::Warning, MessageButtons::YesNo) == MessageAnswer::Yes) {
            return LineVerdict::RejectList;
        }
        limitQuestionAsked_ = true;
    }
    // Text that does not parse gives -1, which for the encode type means that the settings decide,
    // as if the list had said -1.
    record.EncodeType = ParseIntegerOr(fields[3], -1);
    record.CompressionLevel = ParseIntegerOr(fields[4], -1);
    record.PreEncoded = ParseIntegerOr(fields[5], 0) != 0;
    if (record.EncodeType == -1) {
        // The level is passed to be set as well, so the one given in the list does not hold once
        // the type is looked up.
        utils_.LookupEncodeSetting(record.Name, record.Ext, record.EncodeType,
                                   record.CompressionLevel);
    }
    // Read as unsigned, so every negative level, -1 included, becomes the highest too.
    if (static_cast<uint32_t>(record.CompressionLevel) > kHighestLevel) {
        record.CompressionLevel = static_cast<int32_t>(kHighestLevel);
    }
    acceptedNames_.emplace(folded(record.Name), folded(record.Ext));
    return LineVerdict::Accept;
}

bool TBrimforgeSilent::IsDuplicate(std::u16string_view name, std::u16string_view ext) const {
    // Name and extension are compared as a pair, not joined, so "ab" with "c" differs from "a"
    // with "bc".
    return acceptedNames_.contains({folded(name), folded(ext)});
}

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
    } catch (const FileReadError& error) {
        result = SilentModeResult{false, false, error.Text()};
    } catch (const std::exception& error) {
        result = SilentModeResult{false, false, lumbra::platform::utf8ToUtf16(error.what())};
    }
    return result;
}

}  // namespace brimforge
