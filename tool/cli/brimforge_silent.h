// The command-line mode: reads the settings and a list file named on the command line, loads
// the plug-ins, builds the archive and ends the program without a window.
//
//   brimforge -list "list.txt" [-out "song.pak"] [-ini "config.ini"] [-strict]
//
// Options start with "-" or "/", in any case; all but -strict take the next argument as their
// value. -strict fails the build when a list line is skipped.
// Each list-file line names one entry with six fields: path, name, extension, encode type
// (-1: by extension), level, pre-encoded (not 0: stored unchanged).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/entry_name_rule.h"
#include "platform/stop_signals.h"
#include "tool/build/manager_gateway.h"

namespace brimforge {

class TBrimforgeSilent {
public:
    // arguments: the program's arguments after its own path. programPath: the running
    // program's full path, which names the default settings file and the usage text.
    TBrimforgeSilent(std::vector<std::u16string> arguments, std::u16string_view programPath,
                     const LumbraManagerFunctions& manager = LinkedLumbraManager());

    // True when a build was attempted and the program is to end; false when the inputs were
    // unusable before the build began (a message has told why) and the main window is to open.
    bool Execute();
    // After an Execute that returned true: whether the archive was written.
    bool ArchiveWritten() const { return archiveWritten_; }
    // After an Execute that returned true: the stop signal that ended the build before the
    // archive was written (see lumbra::platform::StopSignalWatch), 0 when none did.
    int StoppedBy() const { return stoppedBy_; }

    bool ParseCommandLine();
    // The build driver, whose settings LoadListFile uses.
    TBrimforgeUtils& Utils() { return utils_; }
    // Fills records with the accepted lines; true when at least one was accepted.
    bool LoadListFile(TArrayBrimforgeTargetFileInfo& records);

    std::u16string ListFileName;
    std::u16string OutFileName = u"song.pak";
    std::u16string IniFileName;
    int32_t FileCount = 0;
    // Any skipped list line fails the build, which then ends the program.
    bool Strict = false;
    // Asked between two entries of the build: the stop signal that has come, 0 while none.
    std::function<int()> StopSignal = lumbra::platform::stopSignal;

private:
    // What LoadListFile makes of one line; lineNumber counts every line of the file from 1.
    enum class LineVerdict { Accept, Reject, RejectList };
    LineVerdict ReadListLine(std::u16string_view line, size_t lineNumber,
                             TBrimforgeTargetFileInfo& record);
    // The line of the accepted entry with this name and extension, compared without regard to
    // case; nullopt when there is none.
    std::optional<size_t> LineOfAccepted(std::u16string_view name, std::u16string_view ext) const;
    void WarnAddFailed(std::u16string_view name, std::u16string_view ext,
                       std::u16string_view path) const;
    // After the plug-in message: the folder that gave none and who named it.
    void NotePluginFolder() const;
    // The closing console line, once the list file has been read.
    void NotePackedLines(size_t packed) const;
    // Builds the records into OutFileName; a stop signal ends it at the next entry.
    bool BuildStoppable(std::span<const TBrimforgeTargetFileInfo> records);

    TBrimforgeUtils utils_;
    std::vector<std::u16string> arguments_;
    std::u16string programFileName_;
    bool iniFileNamed_ = false;
    bool limitQuestionAsked_ = false;
    // Case-folded name and extension of each accepted entry, with its line number.
    std::map<lumbra::EntryNameKey, size_t> acceptedNames_;
    // The lines of the list file that name an entry (blank lines do not); nullopt until read.
    std::optional<size_t> listLineCount_;
    // The lines LoadListFile skipped with a note, and the English line that tells why it
    // returned false (empty while it has not).
    size_t skippedLines_ = 0;
    std::u16string listFailure_;
    bool archiveWritten_ = false;
    int stoppedBy_ = 0;
};

// What RunSilentMode made of the command line.
struct SilentModeResult {
    bool programEnds = false;      // a build was attempted: no window
    bool archiveWritten = false;   // ... and it wrote the archive
    int stoppedBy = 0;             // ... or a stop signal ended it before it could
    // The text of an error that ended the command-line mode before it could say anything
    // itself (a settings file that cannot be opened); empty otherwise.
    std::u16string uncaughtError;
    // The English line for a console that goes with it (what the system said); may be empty.
    std::u16string uncaughtNote;
};

// Runs TBrimforgeSilent once. Any error raised inside ends it with programEnds false, so that
// the window opens.
SilentModeResult RunSilentMode(std::vector<std::u16string> arguments,
                               std::u16string_view programPath,
                               const LumbraManagerFunctions& manager = LinkedLumbraManager());

}  // namespace brimforge
