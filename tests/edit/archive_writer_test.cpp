// Writing edited archives: copies keep every stored byte and field, files become what the
// packer makes of the tool's encoding, and nothing is written or replaced when anything fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "edit/archive_writer.h"
#include "edit/held_archive.h"
#include "lumbra/manager.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;
using edit::CopiedEntry;
using edit::EditFailureKind;
using edit::EditPlan;
using edit::FileEntry;
using edit::FileIdentity;

// The sample entries and the added files use this time plus different offsets, so a time taken
// from the wrong place shows up in the bytes.
constexpr uint64_t kTime = 133500000000000000;
constexpr int32_t kUnknownType = 9;

std::u16string pathOf(const fs::path& path) { return platform::utf8ToUtf16(utf8Text(path)); }

// The two ways an edit's source is read: whole into memory, as the commands and the window read
// it, and through the file, which is what an archive too large for memory falls back to.
using Reading = edit::ArchiveReading;

std::string nameOf(Reading reading) { return reading == Reading::held ? "held" : "through the file"; }

// An archive read for an edit, kept as a command keeps it.
struct OpenedSource {
    FileIdentity identity;
    edit::HeldArchive archive;
    edit::SourceArchive source;

    OpenedSource(const fs::path& path, Reading reading)
        : identity(edit::identityOf(pathOf(path)).value()),
          archive(edit::readArchiveFile(pathOf(path), reading).value()),
          source{pathOf(path), archive.source, archive.index, identity} {}
    OpenedSource(const OpenedSource&) = delete;
};

class ArchiveWriterTest : public ::testing::Test {
protected:
    // Plug-ins are loaded once for the whole suite and unloaded after its last test, since the
    // edits need an encoder for their added files.
    static void SetUpTestSuite() {
        ASSERT_NE(LBA_LoadPluginW(platform::utf8ToUtf16(LUMBRA_TEST_PLUGIN_DIR).c_str()), 0);
    }
    static void TearDownTestSuite() { LBA_UnloadPlugin(); }

    TempDir dir;

    // A file with contents and a time of its own.
    fs::path file(const std::string& name, const Bytes& contents, uint64_t time = kTime) {
        const fs::path path = dir / name;
        writeFile(path, contents);
        // Set after the contents are written, because writing gives the file the current time.
        EXPECT_TRUE(platform::setLastWriteTime(pathOf(path), time));
        return path;
    }

    // A source holding every kind of entry an edit must carry over unchanged: Store and Not
    // data, an empty entry, one without a CRC, one of a type no plug-in knows, a CP932 name.
    std::vector<PackedEntry> sourceEntries() const {
        PackedEntry noCrc = storeEntry("nocrc", "bin", bytesOf("unchecked"), kTime + 1);
        // Cleared after storeEntry has filled the entry, so the archive says this data has no CRC;
        // an edit must keep that and not add one.
        noCrc.crcFlag = 0;
        // An entry of this type cannot be decoded and encoded again, so it survives an edit only
        // if its stored bytes are copied as they are.
        PackedEntry unknown{"foreign", "dat", randomBytes(37, 1), 1000, kUnknownType, 1,
                            std::nullopt, kTime + 2};
        return {storeEntry("readme", "txt", bytesOf("hello, world"), kTime),
                notEntry("\x83\x65\x83\x58\x83\x67", "not", randomBytes(300, 2), kTime + 3),
                storeEntry("empty", "", {}, kTime + 4), noCrc, unknown};
    }

    // Plan entry i copies source entry i under its own name, so plan and source indexes agree
    // until a test erases entries. The count indexes sourceEntries() and must not exceed its five.
    EditPlan copyAll(size_t count) const {
        EditPlan plan;
        const auto entries = sourceEntries();
        for (uint32_t i = 0; i < count; ++i) {
            plan.entries.push_back({entries[i].name, entries[i].extension, CopiedEntry{i}});
        }
        return plan;
    }
};

// Each edit's result must equal what the packer writes from the entries the edit should leave:
// the oracle sees only PackedEntry values, never the edit's code.
TEST_F(ArchiveWriterTest, EditsEqualThePackerWritingTheChangedEntryList) {
    const auto entries = sourceEntries();
    packArchive(dir / "source.pak", entries);

    const Bytes added = randomBytes(5000, 7);
    const fs::path addedFile = file("added.bin", added, kTime + 50);
    const fs::path preEncoded = file("pre.not", notEntry("", "", bytesOf("inverted")).stored, kTime + 60);

    struct Case {
        const char* what;
        EditPlan plan;
        std::vector<PackedEntry> expected;
    };
    std::vector<Case> cases;
    {
        Case c{"CopyEverything", copyAll(entries.size()), entries};
        cases.push_back(std::move(c));
    }
    {
        Case c{"DeleteTheFirstAndTheLast", {}, {entries[1], entries[2], entries[3]}};
        for (uint32_t i : {1u, 2u, 3u}) c.plan.entries.push_back({entries[i].name, entries[i].extension, CopiedEntry{i}});
        cases.push_back(std::move(c));
    }
    {
        Case c{"RenameKeepsEverythingButTheName", copyAll(entries.size()), entries};
        c.plan.entries[4].name = "renamed";
        c.plan.entries[4].extension = "x";
        c.expected[4].name = "renamed";
        c.expected[4].extension = "x";
        cases.push_back(std::move(c));
    }
    {
        Case c{"AddAStoreAndANotFileAtTheEnd", copyAll(entries.size()), entries};
        c.plan.entries.push_back({"added", "bin", FileEntry{pathOf(addedFile), 0, 0, false}});
        c.plan.entries.push_back({"added2", "not", FileEntry{pathOf(addedFile), 3, 0, false}});
        c.expected.push_back(storeEntry("added", "bin", added, kTime + 50));
        c.expected.push_back(notEntry("added2", "not", added, kTime + 50));
        cases.push_back(std::move(c));
    }
    {
        Case c{"ReplaceInPlaceWithAPreEncodedFile", copyAll(entries.size()), entries};
        c.plan.entries[0].origin = FileEntry{pathOf(preEncoded), 3, 0, true};
        c.expected[0] = notEntry("readme", "txt", bytesOf("inverted"), kTime + 60);
        cases.push_back(std::move(c));
    }
    {
        Case c{"EverythingDeleted", {}, {}};
        cases.push_back(std::move(c));
    }

    for (const Reading reading : {Reading::held, Reading::throughTheFile}) {
        const OpenedSource opened(dir / "source.pak", reading);
        ASSERT_TRUE(opened.archive.index.sound());
        for (const Case& c : cases) {
            for (const unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(std::string(c.what) + ", " + nameOf(reading) + ", threads " + std::to_string(threads));
                const fs::path out = dir / (std::string(c.what) + std::to_string(threads) + ".pak");
                const auto failure = edit::writeEditedArchive(c.plan, &opened.source, pathOf(out), threads);
                ASSERT_FALSE(failure) << edit::describe(failure->kind);
                EXPECT_EQ(readFile(out), packArchive(dir / "expected.pak", c.expected));
            }
        }
    }
}

TEST_F(ArchiveWriterTest, WritingOverTheSourceReplacesItOnlyWhenComplete) {
    const auto entries = sourceEntries();
    for (const Reading reading : {Reading::held, Reading::throughTheFile}) {
        SCOPED_TRACE(nameOf(reading));
        packArchive(dir / "source.pak", entries);
        const OpenedSource opened(dir / "source.pak", reading);
        EditPlan plan = copyAll(entries.size());
        plan.entries.erase(plan.entries.begin());
        ASSERT_FALSE(edit::writeEditedArchive(plan, &opened.source, pathOf(dir / "source.pak")));
        EXPECT_EQ(readFile(dir / "source.pak"),
                  packArchive(dir / "expected.pak", {entries.begin() + 1, entries.end()}));
        EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"expected.pak", "source.pak"}));
    }
}

// Held bytes were checked when they were read: a later change that keeps the file's length and
// time cannot reach the copies. Read through the file, each copy is checked again instead.
TEST_F(ArchiveWriterTest, ACopyIsTheBytesThatWereChecked) {
    const auto entries = sourceEntries();
    for (const Reading reading : {Reading::held, Reading::throughTheFile}) {
        SCOPED_TRACE(nameOf(reading));
        const Bytes original = packArchive(dir / "source.pak", entries);
        ASSERT_TRUE(platform::setLastWriteTime(pathOf(dir / "source.pak"), kTime));
        const OpenedSource opened(dir / "source.pak", reading);
        Bytes changed = original;
        changed[16] ^= 1;  // the first entry's data
        writeFile(dir / "source.pak", changed);
        ASSERT_TRUE(platform::setLastWriteTime(pathOf(dir / "source.pak"), kTime));
        const auto failure = edit::writeEditedArchive(copyAll(entries.size()), &opened.source, pathOf(dir / "out.pak"));
        if (reading == Reading::held) {
            ASSERT_FALSE(failure) << edit::describe(failure->kind);
            EXPECT_EQ(readFile(dir / "out.pak"), original);
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind, EditFailureKind::sourceChanged);
            EXPECT_EQ(failure->entry, 0u);
            EXPECT_FALSE(fs::exists(dir / "out.pak"));
        }
        fs::remove(dir / "out.pak");
    }
}

// The failures come before the packer writes anything: the target keeps its bytes and no
// temporary file is left beside it.
TEST_F(ArchiveWriterTest, AFailedEditLeavesTheTargetAsItWas) {
    const auto entries = sourceEntries();
    const Bytes original = packArchive(dir / "source.pak", entries);
    const fs::path text = file("a.txt", bytesOf("abc"));

    struct Case {
        const char* what;
        std::function<void(EditPlan&, const fs::path& source)> change;
        EditFailureKind kind;
        std::optional<uint32_t> entry;
        // Held bytes are not read again: a change to the file shows in its time first.
        std::optional<uint32_t> entryWhenHeld;
    };
    const std::vector<Case> cases{
        {"MissingFile",
         [&](EditPlan& plan, const fs::path&) {
             plan.entries[2].origin = FileEntry{pathOf(dir / "missing.txt"), 0, 0, false};
         },
         EditFailureKind::fileUnreadable, 2, 2},
        {"PairNoPluginEncodes",
         [&](EditPlan& plan, const fs::path&) {
             plan.entries[1].origin = FileEntry{pathOf(text), 0, 5, false};
         },
         EditFailureKind::unsupportedEncoding, 1, 1},
        // The earliest failing entry is the one reported, whichever thread meets it first.
        {"TheEarliestOfTwoFailures",
         [&](EditPlan& plan, const fs::path&) {
             plan.entries[3].origin = FileEntry{pathOf(dir / "missing.txt"), 0, 0, false};
             plan.entries[1].origin = FileEntry{pathOf(text), kUnknownType, 0, false};
         },
         EditFailureKind::unsupportedEncoding, 1, 1},
        {"CopiedBytesChangedOnDisk",
         [&](EditPlan&, const fs::path& source) {
             Bytes changed = original;
             changed[16] ^= 1;  // the first entry's data
             writeFile(source, changed);
         },
         EditFailureKind::sourceChanged, 0, std::nullopt},
        // A change outside every copied entry is caught by the file's time.
        {"SourceRewrittenMeanwhile",
         [&](EditPlan& plan, const fs::path& source) {
             plan.entries.erase(plan.entries.begin());
             ASSERT_TRUE(platform::setLastWriteTime(pathOf(source), kTime));
         },
         EditFailureKind::sourceChanged, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        for (const auto& [reading, overSource] : {std::pair{Reading::held, false}, std::pair{Reading::held, true},
                                                  std::pair{Reading::throughTheFile, false},
                                                  std::pair{Reading::throughTheFile, true}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + nameOf(reading) +
                         (overSource ? ", over the source" : ", to a new file"));
            writeFile(dir / "source.pak", original);
            writeFile(dir / "target.pak", bytesOf("old target"));
            const OpenedSource opened(dir / "source.pak", reading);
            EditPlan plan = copyAll(entries.size());
            c.change(plan, dir / "source.pak");
            const fs::path target = overSource ? dir / "source.pak" : dir / "target.pak";
            const Bytes before = readFile(target);
            const auto failure = edit::writeEditedArchive(plan, &opened.source, pathOf(target), 4);
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->kind, c.kind) << edit::describe(failure->kind);
            EXPECT_EQ(failure->entry, reading == Reading::held ? c.entryWhenHeld : c.entry);
            EXPECT_EQ(readFile(target), before);
            EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"a.txt", "source.pak", "target.pak"}));
        }
    }
}

#if !defined(_WIN32)
// The file-size limit makes the packer's write fail halfway through the archive.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldAction_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldAction_);
    }

private:
    rlimit old_{};
    sighandler_t oldAction_;
};

TEST_F(ArchiveWriterTest, AWriteThatFailsPartWayLeavesTheSourceIntactAndNoTemporary) {
    const auto entries = sourceEntries();
    const Bytes original = packArchive(dir / "source.pak", entries);
    EditPlan plan = copyAll(entries.size());
    plan.entries.push_back({"large", "bin", FileEntry{pathOf(file("large.bin", randomBytes(100000, 4))), 0, 0, false}});
    for (const Reading reading : {Reading::held, Reading::throughTheFile}) {
        SCOPED_TRACE(nameOf(reading));
        const OpenedSource opened(dir / "source.pak", reading);
        std::optional<edit::EditFailure> failure;
        {
            const FileSizeLimit limit(4096);
            failure = edit::writeEditedArchive(plan, &opened.source, pathOf(dir / "source.pak"));
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, EditFailureKind::writeFailed);
        EXPECT_EQ(readFile(dir / "source.pak"), original);
        EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"large.bin", "source.pak"}));
    }
}
#endif

}  // namespace
}  // namespace lumbra::test
