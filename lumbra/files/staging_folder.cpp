#include "lumbra/files/staging_folder.h"

#include <random>
#include <vector>

#include "common/path_parts.h"
#include "common/terminal_text.h"
#include "lumbra/terminal/counted_noun.h"
#include "platform/directory_creation.h"
#include "platform/directory_listing.h"
#include "platform/file_status.h"
#include "platform/replacing_file.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

constexpr std::u16string_view kStagingPrefix = u".lumbra-partial-";
constexpr size_t kStagingDigits = 16;

std::u16string asPrefix(std::u16string_view folder) {
    std::u16string prefix(folder);
    if (!prefix.empty() && !isPathSeparator(prefix.back())) prefix += u'/';
    return prefix;
}

std::u16string randomStagingName() {
    static std::random_device device;
    const uint64_t value = (uint64_t{device()} << 32) | device();
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string name(kStagingPrefix);
    for (size_t digit = kStagingDigits; digit-- > 0;) name += kDigits[(value >> (4 * digit)) & 0xF];
    return name;
}

// What a staging folder holds besides its lock file: the temporary files a run puts there, and
// the first name that no run of lumbra writes there (empty when there is none).
struct StagingContents {
    std::vector<std::u16string> temporaries;  // paths
    bool lockFile = false;
    std::u16string foreign;
};

StagingContents contentsOf(const std::u16string& staging) {
    StagingContents contents;
    const std::u16string prefix = asPrefix(staging);
    for (const platform::DirectoryEntry& entry : platform::listDirectory(prefix, u"*")) {
        if (entry.name == u"." || entry.name == u"..") continue;
        const std::u16string path = prefix + entry.name;
        const bool plain = !entry.isDirectory && platform::entryKind(path) == platform::EntryKind::other;
        if (plain && entry.name == kStagingLockName) {
            contents.lockFile = true;
        } else if (plain && platform::hasTemporaryFileSuffix(entry.name)) {
            contents.temporaries.push_back(path);
        } else if (contents.foreign.empty()) {
            contents.foreign = entry.name;
        }
    }
    return contents;
}

// Empties a staging folder whose lock is held here (or that has none and is empty), then
// removes it; the number of temporary files removed.
size_t removeStaging(const std::u16string& staging, const StagingContents& contents,
                     std::optional<platform::ProcessLock>& lock) {
    size_t removed = 0;
    for (const std::u16string& temporary : contents.temporaries) removed += platform::removeFile(temporary) ? 1 : 0;
    if (lock) lock->removeFile();
    lock.reset();
    platform::removeEmptyDirectory(staging);
    return removed;
}

void say(std::ostream& err, std::u16string_view folder, const std::u16string& name, const std::string& what) {
    err << "lumbra: " << terminalText(name) << " in "
        << (folder.empty() ? std::string(".") : terminalText(folder)) << ": " << what << '\n';
}

}  // namespace

bool isStagingFolderName(std::u16string_view name) {
    if (!name.starts_with(kStagingPrefix) || name.size() != kStagingPrefix.size() + kStagingDigits) return false;
    for (const char16_t c : name.substr(kStagingPrefix.size())) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

void removeAbandonedStaging(std::u16string_view folder, std::ostream& err) {
    const std::u16string prefix = asPrefix(folder);
    for (const platform::DirectoryEntry& entry : platform::listDirectory(prefix, u".lumbra-partial-*")) {
        const std::u16string staging = prefix + entry.name;
        // A link to a folder is no folder lumbra made, whatever it is called.
        if (!isStagingFolderName(entry.name) || platform::entryKind(staging) != platform::EntryKind::folder) continue;
        const std::u16string lockPath = asPrefix(staging) + std::u16string(kStagingLockName);
        platform::TakenLock taken = platform::ProcessLock::take(lockPath);
        if (taken.attempt == platform::ProcessLock::Attempt::held || taken.attempt == platform::ProcessLock::Attempt::failed) {
            continue;  // a run that writes there now, or nothing to be sure of
        }
        const StagingContents contents = contentsOf(staging);
        if (!contents.foreign.empty()) {
            say(err, folder, entry.name,
                "left as it is: it holds " + terminalText(contents.foreign) + ", which lumbra does not write");
            continue;
        }
        // Without a lock file only an empty folder is lumbra's for sure: a run that was killed
        // as it made it, or that had emptied it. Removing an empty one loses nothing, and a run
        // that is just starting there makes another.
        if (!taken.lock && (contents.lockFile || !contents.temporaries.empty())) continue;
        const size_t removed = removeStaging(staging, contents, taken.lock);
        say(err, folder, entry.name,
            "removed what a run that did not end left there (" +
                countedNoun(removed, "temporary file", "temporary files") + ")");
    }
}

std::unique_ptr<StagingFolder> StagingFolder::create(std::u16string_view folder, std::ostream& err) {
    const std::u16string prefix = asPrefix(folder);
    std::error_code error;
    // Another run's cleaning may remove a folder made here before its lock exists: the next
    // name is tried then.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::u16string staging = prefix + randomStagingName();
        error = platform::createNewDirectory(staging);
        if (error == std::errc::file_exists) continue;
        if (error) break;
        if (auto lock = platform::ProcessLock::create(asPrefix(staging) + std::u16string(kStagingLockName))) {
            return std::unique_ptr<StagingFolder>(new StagingFolder(std::move(staging), std::move(*lock)));
        }
        platform::removeEmptyDirectory(staging);
    }
    err << "lumbra: cannot make a folder for the temporary files in "
        << (folder.empty() ? std::string(".") : terminalText(folder)) << ": "
        << (error ? error.message() : std::string("its lock file cannot be made")) << '\n';
    return nullptr;
}

StagingFolder::~StagingFolder() { removeStaging(path_, contentsOf(path_), lock_); }

}  // namespace lumbra::cli
