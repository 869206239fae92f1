#include "lumbra/commands/extract_command.h"

#include <map>
#include <set>

#include "common/path_parts.h"
#include "common/terminal_text.h"

#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_decoding.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/files/entry_file.h"
#include "lumbra/files/output_folder.h"
#include "lumbra/files/staging_folder.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/terminal/counted_noun.h"
#include "platform/file_status.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;

// The entries the request names, or all; a name that matches nothing is a usage error. Names
// match as the target file system compares them, so that what extract would refuse as a clash
// is also what one name picks.
std::optional<std::set<uint32_t>> chooseEntries(const ExtractRequest& request,
                                                const std::vector<ArchiveEntry>& entries,
                                                std::ostream& err) {
    // A set, so an entry picked by two requested names is extracted once, and the indexes come out
    // in ascending order.
    std::set<uint32_t> chosen;
    if (request.entryNames.empty()) {
        for (const auto& entry : entries) chosen.insert(entry.index);
        return chosen;
    }
    const auto picked = entriesOfEachName(request.entryNames, entries, request.archivePath, err);
    if (!picked) return std::nullopt;
    for (const std::vector<uint32_t>& named : *picked) chosen.insert(named.begin(), named.end());
    return chosen;
}

class Extraction {
public:
    Extraction(const ExtractRequest& request, OpenedArchive& archive, const StagingFolder& staging,
               std::ostream& err)
        : request_(request),
          archive_(archive),
          err_(err),
          progress_(err, ProgressBar::wanted(archive.source.size())),
          folder_(platform::utf8ToUtf16(request.outputDirectory)),
          batch_(folder_, request.overwrite,
                 request.sync ? EntryFileBatch::Sync::beforeNaming : EntryFileBatch::Sync::none,
                 staging.path()),
          staged_(archive.index.entries.size()) {
        if (!folder_.empty() && !isPathSeparator(folder_.back())) folder_ += u'/';
    }

    ExitCode run(const std::set<uint32_t>& chosen) {
        for (const uint32_t index : chosen) {
            const ArchiveEntry& entry = archive_.index.entries[index];
            if (!entry.dataSound) refuse(entry, kExitFaults, "its data is damaged");
        }
        stoppedBy_ = decodeEntries(
            archive_, [&](const ArchiveEntry& entry) { return chosen.contains(entry.index) && accept(entry); },
            [&](const ArchiveEntry& entry, DecodedEntry& decoded) { write(entry, decoded); },
            progress_,
            {.threads = request_.threads,
             .stopSignal = request_.stopSignal,
             .afterDecoding = {.step = [&](const ArchiveEntry& entry, DecodedEntry& decoded,
                                           archive::ByteBuffer&) { stage(entry, decoded); }}});
        if (stoppedBy_ != 0) {
            // The files that wait for their names are temporaries like any other: they go with
            // the batch. What was said of the entries before them still holds.
            reportWhatStopping();
            progress_.clear();
            return worse(result_, stoppedBySignal(stoppedBy_));
        }
        nameWrittenFiles();
        return result_;
    }

    size_t written() const { return written_; }
    // The stop signal that ended the run, 0 when none did.
    int stoppedBy() const { return stoppedBy_; }

private:
    // An entry handed to the batch, or the fault that kept it out; said in table order when
    // the batch is committed, so that the messages do not depend on when that happens.
    struct Handled {
        const ArchiveEntry* entry;
        std::string fault;  // empty: the next outcome of the batch is this entry's
    };

    // Whether the entry may be written where its name leads; says why not otherwise.
    bool accept(const ArchiveEntry& entry) {
        const ExtractionName name = extractionName(entry);
        if (!name.usable()) return refuse(entry, kExitFaults, name.refusal);
        // The name is claimed before the checks on the disk, so a second entry of that name is
        // refused even when the first one is then turned away because of an existing file.
        if (!claimedNames_.insert(sameFileKey(name.fileName)).second) {
            return refuse(entry, kExitFaults, "an earlier entry has the same name");
        }
        const std::u16string target = folder_ + name.fileName;
        // A link is never followed: -f replaces the link itself, and a dangling one is there.
        const platform::EntryKind existing = platform::entryKind(target);
        // A folder is refused even with overwrite set, which is why this test stands before the
        // one for files.
        if (existing == platform::EntryKind::folder) {
            return refuse(entry, kExitError, "a folder of that name exists");
        }
        if (existing != platform::EntryKind::none && !request_.overwrite) {
            return refuse(entry, kExitError, "a file of that name exists (-f replaces it)");
        }
        // Kept for stage(), which looks the path up with at(), and for the message in report()
        // when writing fails.
        targets_[entry.index] = target;
        return true;
    }

    // Runs on the decoding threads: writing the files is spread over them too. Each touches
    // only its entry's slot, and targets_ is not changed once decoding starts.
    void stage(const ArchiveEntry& entry, const DecodedEntry& decoded) {
        if (decoded.ok()) {
            // A failed decode leaves the slot empty; write() sees the same fault and does not
            // touch the slot.
            staged_[entry.index].emplace(batch_.stage(targets_.at(entry.index), decoded.bytes, entry.lastWriteTime));
        }
    }

    // Takes over what stage() prepared, so for an entry that decoded well stage() must have run
    // before. A file added to the batch and its record in handled_ go in together, which keeps the
    // two in the same order.
    void write(const ArchiveEntry& entry, const DecodedEntry& decoded) {
        if (!decoded.ok()) {
            handled_.push_back({&entry, decoded.fault});
            return;
        }
        std::optional<StagedEntryFile>& staged = staged_[entry.index];
        batch_.add(std::move(*staged));
        // Moving from an optional's value leaves the optional engaged, so the slot is emptied
        // explicitly instead of holding a moved-from object until the end.
        staged.reset();
        handled_.push_back({&entry, {}});
        if (batch_.full()) nameWrittenFiles();
    }

    // Walks handled_ and advances through the outcomes only for entries without a fault. With A
    // good, B faulty and C good there are two outcomes: A takes the first, B prints its fault, C
    // takes the second. Adding to the batch without a record in handled_, or the reverse, would
    // shift all later outcomes to the wrong entries.
    void nameWrittenFiles() {
        const std::vector<EntryFileWrite> outcomes = batch_.commit();
        auto outcome = outcomes.begin();
        for (const Handled& handled : handled_) {
            if (handled.fault.empty()) {
                report(*handled.entry, *outcome++);
            } else {
                refuse(*handled.entry, kExitFaults, handled.fault);
            }
        }
        // The next batch starts with no records, otherwise the old entries would be matched
        // against its outcomes.
        handled_.clear();
    }

    // What a stop leaves is said as a commit would say it, but of the files named already
    // only: those of the batch, then those the decoding threads named before they were handed
    // over (without syncs a file gets its name as it is written).
    void reportWhatStopping() {
        const std::vector<std::optional<EntryFileWrite>> outcomes = batch_.abandon();
        auto outcome = outcomes.begin();
        for (const Handled& handled : handled_) {
            if (!handled.fault.empty()) {
                refuse(*handled.entry, kExitFaults, handled.fault);
            } else if (const std::optional<EntryFileWrite> named = *outcome++) {
                report(*handled.entry, *named);
            }
        }
        handled_.clear();
        for (const ArchiveEntry& entry : archive_.index.entries) {
            std::optional<StagedEntryFile>& staged = staged_[entry.index];
            if (staged && staged->outcome) report(entry, *staged->outcome);
            staged.reset();
        }
    }

    void report(const ArchiveEntry& entry, EntryFileWrite outcome) {
        switch (outcome) {
            case EntryFileWrite::written:
                break;
            case EntryFileWrite::timeNotSet:
                problem(entry, kExitError, "its last-write time could not be set");
                break;
            case EntryFileWrite::targetExists:
                refuse(entry, kExitError, "a file of that name exists (-f replaces it)");
                return;
            case EntryFileWrite::failed:
                refuse(entry, kExitError, "writing " + terminalText(targets_.at(entry.index)) + " failed");
                return;
            case EntryFileWrite::temporaryLeft:
                problem(entry, kExitError, "its temporary file beside it could not be removed");
                break;
            case EntryFileWrite::nameNotDurable:
                problem(entry, kExitError, "the file system failed to make its name durable");
                break;
        }
        ++written_;
    }

    // The constant false lets accept() report and reject in one return statement.
    bool refuse(const ArchiveEntry& entry, ExitCode code, const std::string& why) {
        problem(entry, code, "not extracted: " + why);
        return false;
    }

    void problem(const ArchiveEntry& entry, ExitCode code, const std::string& what) {
        progress_.clear();
        err_ << "lumbra: " << terminalText(request_.archivePath) << ": "
             << archive::entryNumber(entry.index) << " \"" << terminalName(entry) << "\": " << what
             << '\n';
        result_ = worse(result_, code);
    }

    const ExtractRequest& request_;
    OpenedArchive& archive_;
    std::ostream& err_;
    ProgressBar progress_;
    std::u16string folder_;
    std::set<std::u16string> claimedNames_;
    std::map<uint32_t, std::u16string> targets_;
    EntryFileBatch batch_;
    std::vector<std::optional<StagedEntryFile>> staged_;  // by entry index, from stage() to write()
    std::vector<Handled> handled_;
    ExitCode result_ = kExitSound;
    size_t written_ = 0;
    int stoppedBy_ = 0;
};

}  // namespace

ExitCode runExtractCommand(const ExtractRequest& request, std::ostream& out, std::ostream& err) {
    const PluginSession plugins(request.pluginDirectory);
    requireLoadedPlugins(plugins);
    auto archive = openArchive(request.archivePath, err);
    if (!archive) return kExitError;
    ExitCode result = archive->index.sound() ? kExitSound : kExitFaults;
    printFaults(err, *archive);
    if (!archive->index.tableFound) return result;

    const auto chosen = chooseEntries(request, archive->index.entries, err);
    if (!chosen) return kExitError;
    if (!prepareOutputFolder(request.outputDirectory, err)) return kExitError;

    const platform::StopSignalWatch stopSignals;
    const std::u16string folder = platform::utf8ToUtf16(request.outputDirectory);
    removeAbandonedStaging(folder, err);
    // Before the extraction, so that it outlives every temporary file the extraction holds.
    const auto staging = StagingFolder::create(folder, err);
    if (!staging) return kExitError;
    Extraction extraction(request, *archive, *staging, err);
    try {
        result = worse(result, extraction.run(*chosen));
    } catch (const archive::ReadError& error) {
        err << "lumbra: " << terminalText(request.archivePath) << ": " << error.what() << '\n';
        return kExitError;
    }
    if (const int signal = extraction.stoppedBy(); signal != 0) {
        err << "lumbra: stopped by " << platform::stopSignalName(signal) << " after extracting "
            << extraction.written() << " of " << countedNoun(chosen->size(), "entry", "entries")
            << " to " << terminalText(request.outputDirectory) << '\n';
        return result;
    }
    out << "extracted " << extraction.written() << " of "
        << countedNoun(chosen->size(), "entry", "entries") << " to "
        << terminalText(request.outputDirectory)
        << '\n';
    return result;
}

}  // namespace lumbra::cli
