// Makes every file call the recorder takes over, each through its own entry point, in the
// folder given: the recorder's test runs it preloaded and finds each one in the trace, and the
// folder it leaves explained by them. "--stream" and "--mapping" write through a stdio stream
// and through a shared mapping instead, which the recorder must flag.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/power_failure/recorder/checked_opens.h"

namespace {

// Makes a fixed series of file calls in one folder and stops at the first that fails. The folder
// is set once in main and shared by all the steps, which build full paths from it or use names
// relative to an open descriptor of it. The full run needs its order: opening creates files that
// naming then renames, links and removes, and timing works on what naming leaves. The stream and
// mapping modes run alone, each on a file of its own.
std::string folder;

std::string in(const char* name) { return folder + "/" + name; }

// Any failure ends the probe with the call's name, so that the test's trace is the whole run.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "call_probe: %s failed: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// An open that failed hands in -1, on which close fails too, so callers can pass an opener's
// result straight in.
void closed(int fd) { check(close(fd) == 0, "close"); }

void opening(int dirfd) {
    closed(open64(in("open64").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    closed(openat(dirfd, "openat", O_WRONLY | O_CREAT | O_EXCL, 0644));
    closed(openat64(dirfd, "openat64", O_WRONLY | O_CREAT | O_EXCL, 0644));
    closed(creat(in("creat").c_str(), 0644));
    closed(creat64(in("creat64").c_str(), 0644));
    // These four take no mode and so cannot create a file; they reopen the one creat has just
    // made.
    closed(__open_2(in("creat").c_str(), O_RDONLY));
    closed(__open64_2(in("creat").c_str(), O_RDONLY));
    closed(__openat_2(dirfd, "creat", O_RDONLY));
    closed(__openat64_2(dirfd, "creat", O_RDONLY));
    // The template is filled in place, so the string must be writable and is set anew for each
    // call.
    std::string pattern = in("mkstemp.XXXXXX");
    closed(mkstemp(pattern.data()));
    pattern = in("mkstemp64.XXXXXX");
    closed(mkstemp64(pattern.data()));
    pattern = in("mkostemp.XXXXXX");
    closed(mkostemp(pattern.data(), O_CLOEXEC));
    pattern = in("mkostemp64.XXXXXX");
    closed(mkostemp64(pattern.data(), O_CLOEXEC));
    pattern = in("mkstemps.XXXXXX.s");
    // The 2 is the length of the suffix ".s", which stays as it is after the six replaced
    // characters.
    closed(mkstemps(pattern.data(), 2));
    pattern = in("mkstemps64.XXXXXX.s");
    closed(mkstemps64(pattern.data(), 2));
    pattern = in("mkostemps.XXXXXX.s");
    closed(mkostemps(pattern.data(), 2, O_CLOEXEC));
    pattern = in("mkostemps64.XXXXXX.s");
    closed(mkostemps64(pattern.data(), 2, O_CLOEXEC));
    // Reading through a stream is no write: nothing to flag.
    FILE* reading = fopen(in("creat").c_str(), "r");
    check(reading != nullptr && fclose(reading) == 0, "fopen for reading");
}

void writing(int dirfd) {
    const int fd = open(in("data").c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    check(fd >= 0, "open");
    char block[5000];
    std::memset(block, 'w', sizeof block);
    // Moves the descriptor's position to 5000. The positioned writes that follow leave it there,
    // so writev below lands at 5000 to 5005.
    check(write(fd, block, sizeof block) == sizeof block, "write");
    check(pwrite(fd, "pwrite", 6, 100) == 6, "pwrite");
    // Ends at 9008, well past the 5000 bytes written so far, and so leaves a gap that reads as
    // zeros.
    check(pwrite64(fd, "pwrite64", 8, 9000) == 8, "pwrite64");
    iovec pieces[2] = {{const_cast<char*>("write"), 5}, {const_cast<char*>("v"), 1}};
    check(writev(fd, pieces, 2) == 6, "writev");
    check(pwritev(fd, pieces, 2, 200) == 6, "pwritev");
    check(pwritev64(fd, pieces, 2, 300) == 6, "pwritev64");
    // With flags of 0 this is an ordinary positioned write, which the recorder can follow byte for
    // byte.
    check(pwritev2(fd, pieces, 2, 400, 0) == 6, "pwritev2");
    check(pwritev64v2(fd, pieces, 2, 500, 0) == 6, "pwritev64v2");
    // Each sizing call from here on gives the file a new length: up from 9008 to 12000, down to
    // 11000, then up by 1000 at a time to 16000. A call missing from the trace would leave a step
    // in the size unexplained.
    check(ftruncate(fd, 12000) == 0, "ftruncate");
    check(ftruncate64(fd, 11000) == 0, "ftruncate64");
    check(fallocate(fd, 0, 0, 13000) == 0, "fallocate");
    check(fallocate64(fd, 0, 0, 14000) == 0, "fallocate64");
    check(posix_fallocate(fd, 0, 15000) == 0, "posix_fallocate");
    check(posix_fallocate64(fd, 0, 16000) == 0, "posix_fallocate64");
    check(fsync(fd) == 0, "fsync");
    check(fdatasync(fd) == 0, "fdatasync");
    // A length of 0 means up to the end of the file.
    check(sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0, "sync_file_range");
    check(syncfs(dirfd) == 0, "syncfs");
    sync();
    // The first entry is the access time, the second the last write time.
    const timespec times[2] = {{1, 0}, {1'700'000'000, 5}};
    check(futimens(fd, times) == 0, "futimens");
    closed(fd);
    check(truncate(in("data").c_str(), 15500) == 0, "truncate");
    check(truncate64(in("data").c_str(), 15400) == 0, "truncate64");
}

void naming(int dirfd) {
    // One file goes through three names, open64 to renamed to renamedat to renamed2, so each call
    // depends on the one before.
    check(rename(in("open64").c_str(), in("renamed").c_str()) == 0, "rename");
    check(renameat(dirfd, "renamed", dirfd, "renamedat") == 0, "renameat");
    check(renameat2(dirfd, "renamedat", dirfd, "renamed2", RENAME_NOREPLACE) == 0, "renameat2");
    // An exchange needs both names to exist and keeps both: renamed2 and openat swap files. timing
    // later uses both names.
    check(renameat2(dirfd, "renamed2", dirfd, "openat", RENAME_EXCHANGE) == 0, "renameat2 exchange");
    check(link(in("openat").c_str(), in("linked").c_str()) == 0, "link");
    check(linkat(dirfd, "linked", dirfd, "linkedat", 0) == 0, "linkat");
    // Removes only one of three names of the file; openat and linkedat still lead to it.
    check(unlink(in("linked").c_str()) == 0, "unlink");
    check(unlinkat(dirfd, "linkedat", 0) == 0, "unlinkat");
    check(remove(in("openat64").c_str()) == 0, "remove of a file");
    check(mkdir(in("folder").c_str(), 0755) == 0, "mkdir");
    check(mkdirat(dirfd, "folderat", 0755) == 0, "mkdirat");
    std::string pattern = in("mkdtemp.XXXXXX");
    check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    check(rmdir(in("folder").c_str()) == 0, "rmdir");
    check(unlinkat(dirfd, "folderat", AT_REMOVEDIR) == 0, "unlinkat of a folder");
    // pattern holds the name mkdtemp made up, so it must stay unchanged until this call.
    check(remove(pattern.c_str()) == 0, "remove of a folder");
    DIR* listing = opendir(in(".").c_str());
    check(listing != nullptr, "opendir");
    check(closedir(listing) == 0, "closedir");
    // The standard library's own calls, through its shared object.
    std::filesystem::create_directories(in("tree/a/b"));
    closed(open(in("tree/a/b/leaf").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
    // The leaf has to leave tree/a before that folder is removed with all it holds; timing sets
    // the times of tree/leaf.
    std::filesystem::rename(in("tree/a/b/leaf"), in("tree/leaf"));
    std::filesystem::remove_all(in("tree/a"));
}

void timing(int dirfd) {
    // The calls below use different seconds and fractions, so that one time can be told from
    // another. The file creat is set twice, here and by futimes at the end, and keeps the later
    // value.
    const timespec times[2] = {{1, 0}, {1'600'000'000, 7}};
    check(utimensat(dirfd, "creat", times, 0) == 0, "utimensat");
    const timeval micro[2] = {{1, 0}, {1'500'000'000, 3}};
    check(utimes(in("creat64").c_str(), micro) == 0, "utimes");
    check(lutimes(in("renamed2").c_str(), micro) == 0, "lutimes");
    check(futimesat(dirfd, "openat", micro) == 0, "futimesat");
    const utimbuf whole{1, 1'400'000'000};
    check(utime(in("tree/leaf").c_str(), &whole) == 0, "utime");
    const int fd = open(in("creat").c_str(), O_RDONLY);
    // A read-only descriptor is enough, since setting times depends on owning the file and not on
    // how it was opened.
    check(fd >= 0 && futimes(fd, micro) == 0, "futimes");
    closed(fd);
}

void stream() {
    FILE* file = fopen(in("stream").c_str(), "w");
    // The text waits in the stream's buffer and is written by fclose, inside the C library.
    check(file != nullptr && fputs("through stdio", file) >= 0 && fclose(file) == 0, "fopen for writing");
}

void mapping() {
    const int fd = open(in("mapped").c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    // The file gets its size before it is mapped, because storing into a page beyond the end of a
    // file raises SIGBUS.
    check(fd >= 0 && ftruncate(fd, 4096) == 0, "open and size");
    void* bytes = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    check(bytes != MAP_FAILED, "mmap");
    // Changes the file without any call that could be recorded; only the mmap before it can be
    // seen.
    std::memcpy(bytes, "mapped", 6);
    check(munmap(bytes, 4096) == 0, "munmap");
    closed(fd);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: call_probe --all|--stream|--mapping FOLDER\n");
        return 2;
    }
    folder = argv[2];
    const std::string mode = argv[1];
    if (mode == "--stream") {
        stream();
    } else if (mode == "--mapping") {
        mapping();
    } else {
        // This descriptor serves all four steps and is closed last, as they pass it to the calls
        // that take a folder.
        const int dirfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        check(dirfd >= 0, "open of the folder");
        opening(dirfd);
        writing(dirfd);
        naming(dirfd);
        timing(dirfd);
        closed(dirfd);
    }
    return 0;
}
