// Writing a file so that it appears complete or not at all.
//
// The bytes go to a new temporary file beside the target; commit() flushes, closes and renames
// it over the target. Any failure, or destruction without commit(), removes the temporary file
// and leaves an existing target untouched. A caller that must never replace a file asks the
// rename itself to refuse an existing target, so that no file appearing meanwhile is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/native_file.h"

namespace lumbra::platform {

class ReplacingFile {
public:
    // nullopt when the temporary file cannot be created (or the file system cannot name it).
    // temporaryFolder, when given, holds the temporary file instead of the target's folder,
    // under the target's file name and the suffix: a folder on the target's file system, so
    // that the rename stays one atomic step.
    static std::optional<ReplacingFile> create(std::u16string_view targetPath,
                                               std::u16string_view temporaryFolder = {});

    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile& operator=(ReplacingFile&&) = delete;
    ~ReplacingFile();

    // Writes all bytes; false on any error.
    bool write(std::span<const std::byte> bytes);

    // Gives the file its last-write time (a Windows file time), after the last write and
    // before it is named, so that it never shows under its name with another time. False
    // when the system would not take that time; the file stays as it is.
    bool setLastWriteTime(uint64_t windowsFileTime);

    // How the bytes of a file whose writing is finished become durable before its commit.
    enum class Durability {
        // The caller puts many files down and makes them durable at once with FileSystemSync;
        // where the system has no such sync, the file is flushed when its writing ends.
        syncFileSystem,
        // Nothing waits for them: they reach the disk when the system writes them out.
        notAwaited,
    };

    // Ends writing without making the bytes durable one file at a time (see Durability). False
    // on any error; the temporary file is then removed.
    bool finishWriting(Durability durability);

    enum class ExistingTarget { replace, keep };
    enum class Commit {
        done,
        targetExists,
        failed,
        // the target holds the bytes, but the temporary name could not be removed (a file
        // system that links the target to it and then fails to unlink)
        temporaryLeft,
    };

    // Makes the written bytes durable (unless finishWriting ended the writing) and puts them in
    // place of the target; bytes made durable here get a durable name too (the target's folder
    // synced after the rename, or a rename written through), and a failure to make it so fails
    // the commit, though the target may hold the new bytes by then.
    bool commit() { return commit(ExistingTarget::replace) == Commit::done; }
    // With `keep`, an existing target (or one that appears while this runs) stays as it is and
    // the result is targetExists; the temporary file is removed in every outcome but done and
    // temporaryLeft. Where the file system can neither rename without replacing nor link (FUSE
    // exFAT, some network file systems), the target is checked and the temporary renamed after:
    // a file that appears between the two is replaced, a race no call there can close.
    Commit commit(ExistingTarget existing);

private:
    ReplacingFile(NativeFile file, NativePath target, NativePath temporary);
    void discard();

    NativeFile file_;
    NativePath target_;
    NativePath temporary_;
};

// The steps of a commit that a file system may lack or fail: those of a commit that keeps an
// existing target, and the sync of the target's folder that makes the new name durable after a
// commit that made the bytes durable.
enum class CommitStep { renameWithoutReplacing, link, unlinkTemporary, syncFolder };

// While set, errorOf(step) is asked before each step (on systems that take these steps): a
// non-zero errno value makes the step fail with it, untaken, as on a file system that lacks or
// fails it; 0 lets the system take it. An empty function ends the standing in.
void failCommitStepsForTests(std::function<int(CommitStep)> errorOf);

// The temporary file's name for a target: the target's own beside it, or its file name in
// temporaryFolder; then the suffix.
std::u16string temporaryFileStem(std::u16string_view targetPath, std::u16string_view temporaryFolder);

// Whether a file name ends as temporaryFileSuffix() ends names, so that what a killed writer
// left can be told from everything else.
bool hasTemporaryFileSuffix(std::u16string_view fileName);

// The suffix that makes a temporary file's name beside its target: different for every call
// in this process and, by a random part, from other processes' (creation still refuses an
// existing file).
std::string temporaryFileSuffix();

}  // namespace lumbra::platform
