/*
 * Carries one edit command from loading plug-ins to the written archive, with a list of planned
 * entries as the working state. runArchiveEdit reads the archive, rejects a damaged one, and
 * builds an ArchiveEdit whose plan starts as a copy of every entry. The command's callback then
 * alters that plan, using the lookup, name and level checks here, which report a problem through
 * refuse() instead of throwing. One refusal is enough to stop the run before the writer is called.
 * Writer failures are turned into a message and exit code by reportFailure.
 */
#include "lumbra/commands/archive_edit.h"

#include <algorithm>

#include "common/entry_name_rule.h"
#include "common/terminal_text.h"
#include "edit/archive_writer.h"
#include "edit/source_archive.h"
#include "lumbra/entries/entry_decoding.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/manager.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/terminal/encode_type_name.h"
#include "lumbra/unpack/encode_level.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// Plan positions equal archive positions at first. Each CopiedEntry keeps the entry's own index,
// so its source stays known even if the plan is later reordered or shortened.
edit::EditPlan copyOfEveryEntry(const archive::ArchiveIndex& index) {
    edit::EditPlan plan;
    plan.entries.reserve(index.entries.size());
    for (const auto& entry : index.entries) {
        plan.entries.push_back({std::string(entry.name()), std::string(entry.extension()),
                                edit::CopiedEntry{entry.index}});
    }
    return plan;
}

// Damage stops an edit before anything is planned: an edit copies stored bytes as they are, so
// it would carry every fault into the new archive.
bool damaged(OpenedArchive& archive, std::ostream& err) {
    // Decoding is tried only when the cheaper checks found nothing. sound() is then asked again
    // because the decoding pass can add faults of its own.
    if (archive.index.sound()) findDecodingFaults(archive, err);
    if (archive.index.sound()) return false;
    printFaults(err, archive);
    err << "lumbra: " << terminalText(archive.name) << " is damaged; it was not changed\n";
    return true;
}

// Failures that the checks before the write could not foresee. The pair's support and the
// files were checked already, so what is left are failures of the machine, not of the request.
ExitCode reportFailure(const EditRequest& request, const edit::EditPlan& plan,
                       const edit::EditFailure& failure, std::ostream& err) {
    err << "lumbra: ";
    // For a stop, failure.entry is a count of prepared entries and not a position, so it must not
    // be used to look up a name. With 3 of 10 entries prepared it would otherwise blame the entry
    // at position 3.
    if (failure.entry && *failure.entry < plan.entries.size() && failure.kind != edit::EditFailureKind::stopped) {
        const auto& planned = plan.entries[*failure.entry];
        const std::string stored =
            planned.extension.empty() ? planned.name : planned.name + "." + planned.extension;
        err << archive::entryNumber(*failure.entry) << " \"" << terminalTextOfArchiveName(stored)
            << "\": ";
    }
    if (failure.kind == edit::EditFailureKind::stopped) {
        const int signal = request.stopSignal();
        err << "stopped by " << platform::stopSignalName(signal) << " after preparing "
            << failure.entry.value_or(0) << " of " << plan.entries.size() << " entries; "
            << terminalText(request.archivePath) << " was not changed\n";
        return stoppedBySignal(signal);
    }
    if (!failure.path.empty()) err << terminalText(failure.path) << ": ";
    err << edit::describe(failure.kind) << "; " << terminalText(request.archivePath)
        << " was not changed\n";
    // These three kinds come from what was asked for or its size, and give the same exit code as a
    // refusal. Everything else counts as an input/output error.
    switch (failure.kind) {
        case edit::EditFailureKind::unsupportedEncoding:
        case edit::EditFailureKind::fileTooLarge:
        case edit::EditFailureKind::archiveTooLarge:
            return kExitFaults;
        default:
            return kExitError;
    }
}

}  // namespace

// Keeps references to the archive and the error stream, so both must outlive this object.
ArchiveEdit::ArchiveEdit(OpenedArchive& archive, std::vector<LBMP_EncodePair> encodePairs,
                         std::ostream& err)
    : archive_(archive),
      encodePairs_(std::move(encodePairs)),
      err_(err),
      plan_(copyOfEveryEntry(archive.index)) {}

// The flag is never cleared, so a command may go on after a refusal and report further problems in
// the same run.
void ArchiveEdit::refuse(const std::string& why) {
    err_ << "lumbra: " << terminalText(archive_.name) << ": " << terminalText(why) << '\n';
    refused_ = true;
}

// The search runs over the archive's entries, not the plan. The results are valid plan positions
// only until the command removes or reorders planned entries: after position 0 is erased, archive
// entry 3 sits at plan position 2, yet 3 is still returned.
std::vector<size_t> ArchiveEdit::entriesNamed(const std::string& entryName) {
    const std::vector<uint32_t> named = cli::entriesNamed(entryName, archive_.index.entries);
    const std::vector<size_t> found(named.begin(), named.end());
    if (found.empty()) refuse("no entry is named " + entryName);
    return found;
}

// When nothing matches, entriesNamed has already refused, so only the ambiguous case adds a
// message here.
std::optional<size_t> ArchiveEdit::entryNamed(const std::string& entryName) {
    const std::vector<size_t> found = entriesNamed(entryName);
    if (found.size() > 1) {
        refuse(entryName + " names " + std::to_string(found.size()) +
               " entries (their names differ only in case or trailing dots)");
    }
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

// Looks at the plan as it stands now, so names added or changed earlier in the same edit count as
// taken, and names already removed are free.
bool ArchiveEdit::nameIsFree(const std::u16string& name, const std::u16string& extension,
                             std::optional<size_t> except, const std::string& what) {
    const EntryNameKey key = entryNameKey(name, extension);
    for (size_t index = 0; index < plan_.entries.size(); ++index) {
        // An empty except equals no index, so nothing is skipped. Passing the renamed entry's own
        // position lets it change only its letter case without clashing with itself.
        if (index == except) continue;
        const auto& planned = plan_.entries[index];
        if (entryNameKey(platform::fromArchiveCodePage(planned.name),
                         platform::fromArchiveCodePage(planned.extension)) == key) {
            refuse(what + ": the name is taken by " + archive::entryNumber(static_cast<uint32_t>(index)) +
                   " (names are compared ignoring case)");
            return false;
        }
    }
    return true;
}

std::optional<ArchiveEdit::EncodedName> ArchiveEdit::encodeName(const std::u16string& name,
                                                                const std::u16string& extension,
                                                                const std::string& what) {
    if (name.empty() && extension.empty()) {
        refuse(what + ": an entry needs a name or an extension");
        return std::nullopt;
    }
    const auto nameBytes = platform::toArchiveCodePage(name);
    const auto extensionBytes = platform::toArchiveCodePage(extension);
    // Both conversions must have succeeded before the results are dereferenced below; a character
    // the code page lacks ends here.
    if (!entryNameFits(name, extension) || !nameBytes || !extensionBytes) {
        refuse(what + ": the name does not fit an entry (at most 21 bytes of name and 3 of "
                      "extension in the archive code page, which must hold every character)");
        return std::nullopt;
    }
    return EncodedName{*nameBytes, *extensionBytes};
}

std::optional<int32_t> ArchiveEdit::highestLevel(int32_t encodeType, const std::string& what) {
    const std::vector<int32_t> levels = levelsOf(encodePairs_, encodeType);
    // Also keeps max_element from returning the end iterator, which must not be dereferenced. For
    // levels 0, 2 and 5 the answer is 5.
    if (levels.empty()) {
        refuse(what + ": no loaded plug-in encodes type " + encodeTypeName(encodeType));
        return std::nullopt;
    }
    return *std::ranges::max_element(levels);
}

bool ArchiveEdit::encodes(int32_t encodeType, int32_t level, const std::string& what) {
    if (LBA_IsSupportedEncodeType(LBA_ANY_PLUGIN, encodeType, level) != 0) return true;
    refuse(what + ": no loaded plug-in encodes type " + encodeTypeName(encodeType) + " at level " +
           std::to_string(level));
    return false;
}

ExitCode runArchiveEdit(const EditRequest& request, const PlanChange& change, std::ostream& out,
                        std::ostream& err) {
    // Declared first, so the session is destroyed after the edit that depends on its plug-ins.
    const PluginSession plugins(request.pluginDirectory);
    requireLoadedPlugins(plugins);
    const std::u16string archivePath = platform::utf8ToUtf16(request.archivePath);
    // Watched from before the archive is read and checked, which is most of an edit that only
    // copies: a stop during it ends the edit before anything is written, with the same line.
    const platform::StopSignalWatch stopSignals;
    // Taken before the read, so that a change during it is noticed too.
    const auto identity = edit::identityOf(archivePath);
    auto archive = openArchive(request.archivePath, err, edit::ArchiveReading::held);
    // openArchive is given err for its own failures, so only a missing identity needs a message
    // here.
    if (!archive || !identity) {
        if (archive) {
            err << "lumbra: " << terminalText(request.archivePath) << ": cannot take its last-write time\n";
        }
        return kExitError;
    }
    // Checking for damage reads the entries' data, so a read error can still surface after a
    // successful open.
    try {
        if (damaged(*archive, err)) return kExitFaults;
    } catch (const archive::ReadError& error) {
        err << "lumbra: " << terminalText(request.archivePath) << ": " << error.what() << '\n';
        return kExitError;
    }
    ArchiveEdit edit(*archive, plugins.allEncodePairs(), err);
    // Runs outside the try block: a UsageError thrown by the command passes on to the caller,
    // before anything is written.
    change(edit);
    if (edit.refused()) {
        err << "lumbra: " << terminalText(request.archivePath) << " was not changed\n";
        return kExitFaults;
    }
    const edit::SourceArchive source{archivePath, archive->source, archive->index, *identity};
    // An empty result means the archive was written. The callback lets the writer poll for a stop
    // request while it works.
    if (const auto failure = edit::writeEditedArchive(edit.plan(), &source,
                                                      platform::utf8ToUtf16(request.outputPath), 0,
                                                      [&] { return request.stopSignal() != 0; })) {
        return reportFailure(request, edit.plan(), *failure, err);
    }
    const size_t count = edit.plan().entries.size();
    out << "wrote " << terminalText(request.outputPath) << " (" << count << (count == 1 ? " entry" : " entries")
        << ")\n";
    return kExitSound;
}

}  // namespace lumbra::cli
