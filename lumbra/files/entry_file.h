// Writing one entry's bytes as a file: the one way `extract` and `unpack` put files down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lumbra/files/background_sync.h"
#include "platform/file_system_sync.h"
#include "platform/replacing_file.h"

namespace lumbra::cli {

enum class EntryFileWrite {
    written,       // the file is complete and carries the time
    timeNotSet,    // the file is complete, but the system would not take the time
    targetExists,  // a file of that name exists (or appeared) and was left alone
    failed,        // nothing was written
    // the file is complete under its name, but its temporary name beside it stays
    temporaryLeft,
    // the file is complete under its name, but the system failed to make the name durable:
    // a power failure may still take it away
    nameNotDurable,
};

// Writes bytes as the file at path (UTF-16, as the file system names it) so that it appears
// complete or not at all, then gives it the last-write time (a Windows file time). An existing
// file is replaced only with replaceExisting; otherwise the final rename itself refuses it.
EntryFileWrite writeEntryFile(const std::u16string& path, std::span<const std::byte> bytes,
                              uint64_t lastWriteTime, bool replaceExisting);

// An entry's file as EntryFileBatch::stage leaves it, for EntryFileBatch::add: written under a
// temporary name beside its target, with its time, and waiting for its name; or done with
// already.
struct StagedEntryFile {
    std::optional<platform::ReplacingFile> file;  // waits for its name
    std::optional<EntryFileWrite> outcome;        // when nothing waits: named, refused or failed
    uint64_t size = 0;
    bool timeSet = false;  // of the file that waits: whether it took its time
};

// Writes many entry files of one folder with the promise of writeEntryFile, but one sync for
// all of them instead of one per file: each file is written under a temporary name, the file
// system is synced once, and only then does each get its name; one more sync makes the names
// durable. So a name never holds bytes that a power failure could lose, and a failure leaves
// neither a partial file nor a temporary one (a power failure may leave temporaries of the
// files not yet named). While files are added, the file system is synced in the background,
// so that the sync before the names has little left to wait for. Every sync goes through one
// handle opened before the first file is written, and once a sync failed no later commit names
// a file: the system does not say whose bytes were lost.
class EntryFileBatch {
public:
    // Whether commit() makes the files durable before it names them. Without the sync a file
    // still appears only complete and never replaces one it should not while the system runs,
    // but after a power failure the newest names may hold fewer bytes or none, as with tar.
    enum class Sync { beforeNaming, none };

    // folder: where every file goes (UTF-16, as the file system names it). temporaryFolder:
    // where the files wait for their names, a folder on the same file system (a staging folder
    // inside folder); empty: each beside its target.
    EntryFileBatch(std::u16string folder, bool replaceExisting, Sync sync = Sync::beforeNaming,
                   std::u16string temporaryFolder = {});

    // Writes bytes under a temporary name (in the temporary folder, else beside path, which is
    // UTF-16 as the file system names it) and
    // gives the file its time (none: the time of writing), for add(). Without a sync to wait
    // for, the file gets its name here too. May run on any thread while others stage and add:
    // it uses nothing of the batch but its settings.
    StagedEntryFile stage(const std::u16string& path, std::span<const std::byte> bytes,
                          std::optional<uint64_t> lastWriteTime) const;

    // Hands over a file that stage() wrote; the outcome comes from commit(), in the order of
    // the calls.
    void add(StagedEntryFile staged);
    // stage() and add() in one.
    void add(const std::u16string& path, std::span<const std::byte> bytes,
             std::optional<uint64_t> lastWriteTime);

    // Whether so much waits that commit() should run before more is added.
    bool full() const;

    // Makes every added file durable, then names each (as writeEntryFile would), makes the
    // names durable and starts a new batch. The outcomes in the order of add().
    std::vector<EntryFileWrite> commit();

    // Ends the batch without naming anything more, as a run that stops does: in the order of
    // add(), the outcome of each file that got its name (or was refused) already, and nullopt
    // for each that waited for its name, whose temporary file is removed.
    std::vector<std::optional<EntryFileWrite>> abandon();

private:
    std::u16string folder_;
    std::u16string temporaryFolder_;
    bool replaceExisting_;
    Sync sync_;
    std::unique_ptr<platform::FileSystemSync> fileSystem_;  // none without syncs, or unopenable
    std::unique_ptr<BackgroundSync> backgroundSync_;        // none without fileSystem_
    std::vector<StagedEntryFile> pending_;
    uint64_t pendingBytes_ = 0;
};

}  // namespace lumbra::cli
