// An archive read whole for an edit gives the verdict of the reader's own reading through the
// file, fault for fault, whatever the number of threads; and its bytes stay those that were read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "edit/held_archive.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tests/support/archive_builder.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

std::u16string pathOf(const fs::path& path) { return platform::utf8ToUtf16(utf8Text(path)); }

// Everything a reading decides, in words, so that two readings compare at a glance.
std::string verdictOf(const archive::ArchiveIndex& index) {
    std::string text = "table " + std::to_string(index.tableFound) + "\n";
    for (const auto& entry : index.entries) {
        text += "entry " + std::to_string(entry.index) + (entry.dataSound ? " sound\n" : " unsound\n");
    }
    for (const auto& fault : index.faults.sorted()) {
        text += (fault.entry ? archive::entryNumber(*fault.entry) : std::string("file")) + " @" +
                std::to_string(fault.offset) + ": " + fault.message + "\n";
    }
    return text + "CRC faults " + std::to_string(index.faults.crcMismatches()) + "\n";
}

archive::ArchiveIndex readThroughTheFile(const fs::path& path) {
    auto source = archive::FileSource::open(pathOf(path));
    if (!source) throw std::runtime_error("cannot open " + path.string());
    return archive::readArchive(*source);
}

class HeldArchiveTest : public ::testing::Test {
protected:
    TempDir dir;

    // Entries of several MiB, so that the whole file is read in several pieces and entries
    // begin and end inside them; an empty one and one without a CRC among them.
    static std::vector<PackedEntry> entries() {
        PackedEntry unchecked = storeEntry("nocrc", "bin", randomBytes(100, 3));
        unchecked.crcFlag = 0;
        return {storeEntry("first", "bin", randomBytes((5 << 20) + 1, 1)),
                notEntry("second", "not", randomBytes((7 << 20) + 3, 2)), storeEntry("empty", "", {}),
                unchecked, storeEntry("last", "bin", randomBytes((6 << 20) + 5, 4))};
    }
};

TEST_F(HeldArchiveTest, GivesTheVerdictOfReadingThroughTheFile) {
    const Bytes sound = packArchive(dir / "sound.pak", entries());
    const archive::ArchiveIndex layout = readThroughTheFile(dir / "sound.pak");
    ASSERT_TRUE(layout.sound());
    const auto data = [&](uint32_t entry) { return layout.entries[entry].dataFileOffset(); };
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool reseal;
    };
    const std::vector<Case> cases{
        {"Sound", [](Bytes&) {}, false},
        {"DataOfAnEntryWithACrc", [&](Bytes& b) { b[data(1) + (3 << 20)] ^= 0x10; }, true},
        {"DataOfAnEntryWithoutOne", [&](Bytes& b) { b[data(3) + 50] ^= 1; }, true},
        {"ZeroFillAfterTheFirstEntry", [&](Bytes& b) { b[data(0) + layout.entries[0].storedSize + 3] = 7; }, true},
        {"RecordedCrcOfTheLastEntry", [&](Bytes& b) { b[layout.entries[4].recordOffset + 38] ^= 1; }, true},
        {"DataWithoutTheClosingCrcMadeRight", [&](Bytes& b) { b[data(0) + 4] ^= 1; }, false},
        {"ClosingCrc", [](Bytes& b) { b.back() ^= 1; }, false},
        {"Truncated", [](Bytes& b) { b.resize(b.size() - 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = sound;
        c.damage(bytes);
        if (c.reseal) reseal(bytes);
        writeFile(dir / "a.pak", bytes);
        const std::string expected = verdictOf(readThroughTheFile(dir / "a.pak"));
        for (const unsigned threads : {1u, 3u, 8u}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            auto held = edit::readHeldArchive(pathOf(dir / "a.pak"), threads);
            ASSERT_TRUE(held);
            EXPECT_EQ(held->source.held().size(), bytes.size());
            EXPECT_EQ(verdictOf(held->index), expected);
        }
    }
}

TEST_F(HeldArchiveTest, ProgressCountsUpToTheFileOnTheCallingThread) {
    const Bytes bytes = packArchive(dir / "a.pak", entries());
    const auto caller = std::this_thread::get_id();
    uint64_t last = 0;
    bool onCaller = true;
    bool rising = true;
    const auto held = edit::readHeldArchive(pathOf(dir / "a.pak"), 4, [&](uint64_t done, uint64_t total) {
        onCaller = onCaller && std::this_thread::get_id() == caller;
        rising = rising && done >= last && total == bytes.size();
        last = done;
    });
    ASSERT_TRUE(held);
    EXPECT_TRUE(onCaller);
    EXPECT_TRUE(rising);
    EXPECT_GT(last, 0u);
}

// What is copied comes from the bytes that were checked, not from the file as it is later.
TEST_F(HeldArchiveTest, TheBytesHeldStayWhatWasReadAndNoFileIsKeptOpen) {
    const Bytes original = packArchive(dir / "a.pak", {storeEntry("a", "txt", bytesOf("abc"))});
    auto held = edit::readHeldArchive(pathOf(dir / "a.pak"));
    ASSERT_TRUE(held);
    ASSERT_TRUE(held->index.sound());
    Bytes changed = original;
    changed[16] = 'x';
    writeFile(dir / "a.pak", changed);
    fs::remove(dir / "a.pak");  // which Windows allows only for a file nobody holds open
    held->source.releaseFile();
    const archive::ByteBuffer stored = archive::readStoredBytes(held->source, held->index.entries[0]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data()), stored.size()), "abc");
}

TEST_F(HeldArchiveTest, APathThatIsNoFileGivesNothing) {
    EXPECT_FALSE(edit::readHeldArchive(pathOf(dir / "missing.pak")));
    EXPECT_FALSE(edit::readHeldArchive(pathOf(dir.path())));
}

}  // namespace
}  // namespace lumbra::test
