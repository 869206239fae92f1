/*
 * Carries out the whole unpack command, from choosing the folder to the exit code. The plug-ins
 * are loaded and the archive is checked first, and the output folder is touched only once the
 * archive proves sound. Unpacking then walks the entries, queues their files in a batch, and
 * collects one list line per entry. The list and settings come last, when the lines are complete.
 * Messages go to the error stream as they arise, and the worst of them decides the exit code.
 */
#include "lumbra/unpack_command.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

#include "common/entry_name_rule.h"
#include "common/path_parts.h"
#include "lumbra/archive_report.h"
#include "lumbra/encode_level.h"
#include "lumbra/encode_type_name.h"
#include "lumbra/entry_decoding.h"
#include "lumbra/entry_file.h"
#include "lumbra/entry_names.h"
#include "lumbra/file_time_text.h"
#include "lumbra/manager.h"
#include "lumbra/output_folder.h"
#include "lumbra/plugin_session.h"
#include "lumbra/rebuild_files.h"
#include "lumbra/unpack_names.h"
#include "platform/directory_listing.h"
#include "platform/file_status.h"
#include "platform/path_resolution.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;

// A view of the text and not a copy, so the text must outlive its use.
std::span<const std::byte> asBytes(std::string_view text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

// Why the list cannot give the tool back this entry's name exactly; empty when it can.
std::string nameProblem(const ArchiveEntry& entry) {
    // One empty part is fine: a name without an extension, or the reverse, passes.
    if (entry.name().empty() && entry.extension().empty()) {
        return "its name and extension are both empty, and the packing tool then takes them "
               "from the file's name";
    }
    for (const std::string_view part : {entry.name(), entry.extension()}) {
        const std::u16string text = platform::fromArchiveCodePage(part);
        // The list holds the name as text, so the stored bytes must come back from a trip through
        // UTF-16 unchanged; bytes that the conversion alters or replaces fail here.
        if (platform::toArchiveCodePage(text) != std::string(part)) {
            return "its name is not exact text in the archive code page, so the UTF-8 list "
                   "cannot hold it";
        }
        if (text.find_first_of(u"\r\n") != std::u16string::npos) {
            return "its name holds a line break, which no list line can hold";
        }
    }
    return {};
}

// Built from the decoded name and extension, the same text that goes into the list, because the
// tool compares what it reads there.
lumbra::EntryNameKey duplicateKey(const ArchiveEntry& entry) {
    return entryNameKey(platform::fromArchiveCodePage(entry.name()),
                        platform::fromArchiveCodePage(entry.extension()));
}

// One run over one archive. The state grows from entry to entry: names taken, duplicate keys, list
// lines and the files waiting for their names, so an object serves a single run().
class Unpacking {
public:
    // Initialisation follows the declaration order at the end of the class, so folder_ is already
    // filled when batch_ takes it; the folder parameter has been moved from by then. The request,
    // archive and stream are references and must outlive the object.
    Unpacking(const UnpackRequest& request, OpenedArchive& archive, const PluginSession& plugins,
              std::u16string folder, std::ostream& err)
        : request_(request),
          archive_(archive),
          encodePairs_(plugins.allEncodePairs()),
          folder_(std::move(folder)),
          err_(err),
          progress_(err, ProgressBar::wanted(archive.source.size())),
          batch_(folder_, request.force,
                 request.sync ? EntryFileBatch::Sync::beforeNaming : EntryFileBatch::Sync::none) {}

    // Throws archive::ReadError when the archive cannot be read.
    void run() {
        uint64_t total = 0;
        // The bar counts stored bytes, not entries: with entries of 100 and 300 bytes it moves to
        // 100 and then to 400 of 400.
        for (const auto& entry : archive_.index.entries) total += entry.storedSize;
        progress_.start("unpacking " + archive_.name, total);
        uint64_t done = 0;
        for (const auto& entry : archive_.index.entries) {
            unpack(entry);
            progress_.update(done += entry.storedSize);
            // Asked between entries, so the two files of a pre-encoded entry are added before the
            // next commit.
            if (batch_.full()) nameWrittenFiles();
        }
        // Commits the remainder, which did not fill a batch; otherwise those files would be left
        // without names and checks.
        nameWrittenFiles();
        // cannotComeBack does not clear the bar itself, so this has to come before the checks
        // below.
        progress_.clear();
        // An archive with foreign header bytes is still unpacked, since the soundness test sets
        // them aside; the difference is told here and raises the exit code.
        if (const archive::ArchiveHeader& header = archive_.index.header;
            archive_.index.foreignHeaderBytes() != 0) {
            cannotComeBack("its header has flag byte " + std::to_string(header.flag) +
                           " and kind byte " + std::to_string(header.kind) +
                           ", and the packing tool writes 0 and 3");
        }
        if (archive_.index.entries.empty()) {
            cannotComeBack("the archive has no entries, and the packing tool writes none "
                           "from an empty list");
        }
        writeRebuildFiles();
    }

    ExitCode result() const { return result_; }

private:
    // The entry's file name is claimed first, so that a file beside it cannot take the name. The
    // list line is filled in two steps: the fixed fields here, the level and the pre-encoded mark
    // in writeContents.
    void unpack(const ArchiveEntry& entry) {
        const UnpackNames::Choice file = names_.forEntry(entry);
        if (!file.why.empty()) {
            note(entry, "written as " + platform::utf16ToUtf8(file.fileName) + ": " + file.why);
        }
        checkRecord(entry);
        // The path is the bare file name, because the list reads it relative to its own folder;
        // the name and extension stay the true ones even when the file has a generated name.
        RebuildLine line{file.fileName, platform::fromArchiveCodePage(entry.name()),
                         platform::fromArchiveCodePage(entry.extension()), entry.encodeType, 0,
                         false};
        const std::vector<int32_t> levels = levelsOf(encodePairs_, entry.encodeType);
        // A pre-encoded line still needs a level that the type declares: the tool checks it.
        if (!levels.empty()) line.level = levels.front();
        writeContents(entry, levels, line, folder_ + file.fileName);
        lines_.push_back(std::move(line));
    }

    // What of the record itself the packing tool cannot write again.
    void checkRecord(const ArchiveEntry& entry) {
        if (const std::string why = nameProblem(entry); !why.empty()) problem(entry, why);
        // The insert happens whether or not the name had a problem, so a third entry of the same
        // name is reported as well as the second.
        if (!duplicates_.insert(duplicateKey(entry)).second) {
            problem(entry, "an earlier entry has the same name ignoring case, and the packing "
                           "tool refuses the second");
        }
        if (!entry.hasCrc()) {
            problem(entry, "it was written without a CRC, and the packing tool always records one");
        }
    }

    // Writes the entry's file at path: its contents where a level reproduces the stored bytes,
    // else the stored bytes themselves (pre-encoded).
    void writeContents(const ArchiveEntry& entry, std::span<const int32_t> levels,
                       RebuildLine& line, const std::u16string& path) {
        const archive::ByteBuffer stored = archive::readStoredBytes(archive_.source, entry);
        const std::string type = encodeTypeName(entry.encodeType);
        // Without a decoder there are no contents to set beside the file, so the stored bytes are
        // all that is written, and their time is not checked because the tool cannot take the
        // entry.
        if (!decodableByPlugins(entry)) {
            line.preEncoded = true;
            problem(entry, "no loaded plug-in handles encode type " + type +
                               ": its stored bytes are written as they are, and the packing "
                               "tool cannot take them");
            return writeFile(entry, path, stored, TimeCheck::none);
        }
        const DecodedEntry decoded = decodeEntry(entry, stored);
        if (!decoded.ok()) {
            // The whole archive was decoded before anything was written.
            throw archive::ReadError(archive::entryNumber(entry.index) + " changed: " + decoded.fault);
        }
        // A type without levels gives an empty list to try, so it comes out with no level and goes
        // on to the pre-encoded case.
        if (const auto level = reproducingLevel(entry.encodeType, levels, decoded.bytes, stored)) {
            // Replaces the first declared level that unpack set: with levels 1, 5 and 9 where 5
            // reproduces the bytes, the line changes from 1 to 5.
            line.level = *level;
            return writeFile(entry, path, decoded.bytes, TimeCheck::kept);
        }
        // Data of another encoder: kept as it is, so that the rebuild is still exact.
        line.preEncoded = true;
        // Tried first as the entry's file name with the suffix added; if that is taken, a
        // generated name ends in the suffix instead.
        const std::u16string side = names_.beside(entry, line.path, kDecodedSuffix);
        writeFile(entry, folder_ + side, decoded.bytes, TimeCheck::none);
        // The same two files are written either way. A type that nothing encodes costs the exact
        // rebuild and counts as a problem; a type with levels that merely do not match is only
        // noted.
        if (levels.empty()) {
            problem(entry, "no loaded plug-in encodes type " + type +
                               ", and the packing tool takes no entry of such a type");
        } else {
            note(entry, "no level reproduces its stored " + type +
                            " data: the list takes them as they are (pre-encoded), and " +
                            platform::utf16ToUtf8(side) +
                            ", which the list does not name, holds the contents");
        }
        writeFile(entry, path, stored, TimeCheck::kept);
    }

    // Whether the tool will read the file's time back, so that it must be the stored one.
    enum class TimeCheck { none, kept };

    // The file gets its name, or its failure is said, when the batch is committed.
    void writeFile(const ArchiveEntry& entry, const std::u16string& path,
                   std::span<const std::byte> bytes, TimeCheck check) {
        // The file and its record are added together, one each, which keeps written_ in step with
        // the batch.
        batch_.add(path, bytes, entry.lastWriteTime);
        written_.push_back({&entry, path, check});
    }

    void nameWrittenFiles() {
        // Outcome i belongs to written_[i], which holds only as long as each file added to the
        // batch has its record.
        const std::vector<EntryFileWrite> outcomes = batch_.commit();
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const WrittenFile& file = written_[i];
            // Failures are told here and skip the time check, as there is no new file whose time
            // could be read.
            if (outcomes[i] == EntryFileWrite::targetExists || outcomes[i] == EntryFileWrite::failed) {
                failure(outcomes[i], file.path);
            } else if (file.check == TimeCheck::kept) {
                checkTime(*file.entry, file.path);
            }
        }
        // Without this the next batch would be matched with old records: its first outcome would
        // be paired with the first file of the batch before.
        written_.clear();
    }

    // The tool takes the time as the file system keeps it, so it is read back the same way.
    void checkTime(const ArchiveEntry& entry, const std::u16string& path) {
        // Equality is exact, so a time that the file system rounds, even slightly, is reported;
        // the message gives it both readable and as the raw number.
        if (platform::lastWriteTime(path) != entry.lastWriteTime) {
            problem(entry, "the file system does not keep its last-write time " +
                               formatLocalTime(entry.lastWriteTime) + " (" +
                               std::to_string(entry.lastWriteTime) + ") exactly");
        }
    }

    void writeRebuildFiles() {
        writeText(kRebuildListName, listFileText(lines_));
        // The count comes from the entry table, and settingsFileText raises small ones: 12 entries
        // give a MaxFileCount of 200, 350 give 350.
        writeText(kRebuildSettingsName,
                  settingsFileText(archive_.index.entries.size(), absolutePluginDirectory()));
    }

    // Absolute, so that the settings work wherever the folder is and whatever the tool takes a
    // relative plug-in folder to be relative to.
    std::string absolutePluginDirectory() const {
        const std::u16string given = platform::utf8ToUtf16(request_.pluginDirectory);
        return asDirectoryPrefix(platform::utf16ToUtf8(platform::absolutePath(given)));
    }

    void writeText(const char16_t* fileName, const std::string& text) {
        const std::u16string path = folder_ + fileName;
        // Written directly and not through the batch, so the outcome is known at once. Without
        // force an existing file is kept and reported as a failure.
        const EntryFileWrite outcome = writeWholeFile(path, asBytes(text), request_.force);
        if (outcome != EntryFileWrite::written) failure(outcome, path);
    }

    void failure(EntryFileWrite outcome, const std::u16string& path) {
        progress_.clear();
        err_ << "lumbra: " << (outcome == EntryFileWrite::targetExists
                                   ? "a file exists at " + platform::utf16ToUtf8(path) +
                                         " (-f replaces it)"
                                   : "writing " + platform::utf16ToUtf8(path) + " failed")
             << '\n';
        // worse() weighs the new code against the one so far, so a problem told after a failed
        // write does not simply overwrite it.
        result_ = worse(result_, kExitError);
    }

    void problem(const ArchiveEntry& entry, const std::string& why) {
        say(entry, "cannot come back exactly: " + why);
        result_ = worse(result_, kExitFaults);
    }

    void cannotComeBack(const std::string& why) {
        err_ << "lumbra: " << archive_.name << ": cannot come back exactly: " << why << '\n';
        result_ = worse(result_, kExitFaults);
    }

    // Leaves result_ alone: what is noted does not keep the archive from coming back exactly.
    void note(const ArchiveEntry& entry, const std::string& what) { say(entry, what); }

    void say(const ArchiveEntry& entry, const std::string& what) {
        // The bar is drawn on the same stream and would otherwise run into the message.
        progress_.clear();
        err_ << "lumbra: " << archive_.name << ": " << archive::entryNumber(entry.index) << " \""
             << displayName(entry) << "\": " << what << '\n';
    }

    const UnpackRequest& request_;
    OpenedArchive& archive_;
    std::vector<LBMP_EncodePair> encodePairs_;
    std::u16string folder_;
    std::ostream& err_;
    ProgressBar progress_;
    // Reserving both names up front sends an entry called list.txt, in whatever case, to a
    // generated name, so the list cannot collide with it.
    UnpackNames names_{kRebuildListName, kRebuildSettingsName};
    std::set<EntryNameKey> duplicates_;
    std::vector<RebuildLine> lines_;
    // Kept until the commit. The entry pointer refers to the archive's table, which must not
    // change in the meantime.
    struct WrittenFile {
        const ArchiveEntry* entry;
        std::u16string path;
        TimeCheck check;
    };
    EntryFileBatch batch_;
    std::vector<WrittenFile> written_;  // in the order of the batch's outcomes
    ExitCode result_ = kExitSound;
};

// A named folder is used as given; only a name derived from the archive is checked.
std::string outputFolderOf(const UnpackRequest& request) {
    if (!request.outputDirectory.empty()) return request.outputDirectory;
    const std::string stem =
        platform::utf16ToUtf8(stemOf(platform::utf8ToUtf16(request.archivePath)));
    // These stems name no new folder: the dot forms mean the current and the parent folder.
    if (stem.empty() || stem == "." || stem == "..") {
        throw std::runtime_error("no folder name comes from " + request.archivePath + "; -o names one");
    }
    return stem;
}

bool isEmptyFolder(const std::string& folder) {
    const auto entries =
        platform::listDirectory(platform::utf8ToUtf16(asDirectoryPrefix(folder)), u"*");
    // Some listings include the dot entries, which every folder has, so they are not counted as
    // content.
    return std::ranges::all_of(entries, [](const platform::DirectoryEntry& entry) {
        return entry.name == u"." || entry.name == u"..";
    });
}

// A folder that holds something takes the files only when -f allows it.
bool folderMayTakeFiles(const std::string& folder, bool force, std::ostream& err) {
    // Force skips the look at the path altogether, so a plain file standing there is left for
    // prepareOutputFolder to deal with.
    if (force) return true;
    switch (platform::pathKind(platform::utf8ToUtf16(folder))) {
        case platform::PathKind::missing:
            return true;
        case platform::PathKind::directory:
            if (isEmptyFolder(folder)) return true;
            break;
        case platform::PathKind::file:
            break;
    }
    err << "lumbra: " << folder << " exists and is not an empty folder (-f unpacks into it)\n";
    return false;
}

}  // namespace

// The order matters: a bad folder name or missing plug-ins end the command before the archive is
// opened, and faults in the archive end it before anything is written.
ExitCode runUnpackCommand(const UnpackRequest& request, std::ostream& out, std::ostream& err) {
    const std::string folder = outputFolderOf(request);
    const PluginSession plugins(request.pluginDirectory);
    requireLoadedPlugins(plugins);
    auto archive = openArchive(request.archivePath, err);
    if (!archive) return kExitError;
    try {
        // The decoding pass runs only on an index that is sound so far, and the same question is
        // then put again to catch what that pass found.
        if (archive->index.soundButForItsHeaderBytes()) findDecodingFaults(*archive, err);
        if (!archive->index.soundButForItsHeaderBytes()) {
            printFaults(err, *archive);
            err << "lumbra: " << request.archivePath << " is damaged; nothing was unpacked\n";
            return kExitFaults;
        }
        // The folder is prepared only if the first check lets it through; both calls are given err
        // for their messages.
        if (!folderMayTakeFiles(folder, request.force, err) || !prepareOutputFolder(folder, err)) {
            return kExitError;
        }
        Unpacking unpacking(request, *archive, plugins,
                            platform::utf8ToUtf16(asDirectoryPrefix(folder)), err);
        unpacking.run();
        const size_t count = archive->index.entries.size();
        out << "unpacked " << count << (count == 1 ? " entry" : " entries") << " to " << folder
            << '\n';
        // The count line on out appears even when problems were told; the exit code is what says
        // whether the rebuild is exact.
        return unpacking.result();
    } catch (const archive::ReadError& error) {
        // Reached when the archive can no longer be read or decoded partway through; the list and
        // settings have not been written then.
        err << "lumbra: " << request.archivePath << ": " << error.what() << '\n';
        return kExitError;
    }
}

}  // namespace lumbra::cli
