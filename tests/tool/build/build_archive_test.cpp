// BuildArchive against the linked manager and the built Store and Not plug-ins, with single
// manager calls made to fail where the real ones cannot be made to.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/utf16.h"
#include "tests/support/archive_reader.h"
#include "tests/support/files.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unopenable_file.h"
#include "tool/build/entry_names.h"
#include "tool/build/manager_gateway.h"
#include "tool/messages/messages.h"

namespace lumbra::test {
namespace {

using brimforge::LumbraManagerFunctions;
using brimforge::TBrimforgeTargetFileInfo;
namespace text = brimforge::text;

// The manager call that the wrapped manager below makes fail; every call is counted. Codec
// requests come from the build's threads, hence the lock.
enum class Call {
    None, CreatePacker, IsSupported, MaximumLength, Encode, EncodeOverflows, DecodedLength,
    InitHash, ComputeHash, GetHash, SetPackingInfo, Save
};
// The wrappers read this on the build's threads without a lock, so a test may change it only while
// no build runs. The same holds for encodeLinger.
Call failing = Call::None;
std::mutex callsMutex;
std::vector<std::string> calls;
// For every Encode: the encode type, and whether it was asked to work in place.
std::vector<std::pair<int32_t, bool>> encodes;
// How many Encode calls run at this moment, the most that ever ran at once, and how long each
// call lingers so that calls from different threads overlap.
std::atomic<int> encodesUnderWay{0};
std::atomic<int> mostEncodesAtOnce{0};
std::chrono::milliseconds encodeLinger{0};

// Called at the start of each wrapper, so a call that is made to fail is counted as well.
void record(const char* call) {
    const std::lock_guard lock(callsMutex);
    calls.push_back(call);
}

// Starts from the linked manager's functions and replaces those that the tests watch or make fail.
// The lambdas capture nothing, so what they share with the tests has to be in the globals above.
LumbraManagerFunctions wrappedManager() {
    LumbraManagerFunctions m = brimforge::LinkedLumbraManager();
    m.CreatePacker = [](int32_t kind, int32_t flag, uint32_t count) -> int32_t {
        record("CreatePacker");
        // A failing call returns 0 without reaching the real manager, so the packer is left as it
        // was before the step.
        return failing == Call::CreatePacker ? 0 : LBP_CreatePacker(kind, flag, count);
    };
    m.IsSupportedEncodeType = [](uint32_t index, int32_t type, int32_t level) -> int32_t {
        record("IsSupported");
        return failing == Call::IsSupported ? 0 : LBA_IsSupportedEncodeType(index, type, level);
    };
    m.GetMaximumEncodedLength = [](uint32_t index, int32_t type, int32_t level, uint32_t length,
                                   uint32_t* maximum) -> int32_t {
        record("MaximumLength");
        return failing == Call::MaximumLength ? 0 : LBA_GetMaximumEncodedLength(index, type, level, length, maximum);
    };
    m.Encode = [](uint32_t index, int32_t type, int32_t level, const void* source, uint32_t length,
                  void* destination, uint32_t* destinationLength, LBMP_ProgressCallback progress,
                  uintptr_t data) -> int32_t {
        record("Encode");
        {
            const std::lock_guard lock(callsMutex);
            // The call works in place when source and destination are the same address;
            // StoreAndNotEncodeInTheBufferTheFileWasReadInto checks this flag.
            encodes.emplace_back(type, source == destination);
        }
        const int now = ++encodesUnderWay;
        // Raises the maximum without a lock. When the exchange fails, most is reloaded with the
        // current value and the test is repeated: with now at 2 and most at 1, another thread
        // storing 3 makes most 3, and the loop ends without lowering it.
        for (int most = mostEncodesAtOnce; now > most && !mostEncodesAtOnce.compare_exchange_weak(most, now);) {
        }
        // The pause lies between the increment and the decrement, so calls on other threads have
        // time to be counted as running together.
        std::this_thread::sleep_for(encodeLinger);
        --encodesUnderWay;
        if (failing == Call::Encode) return 0;
        const int32_t result = LBA_Encode(index, type, level, source, length, destination,
                                          destinationLength, progress, data);
        // The real encode has run and its result is kept; only the reported length grows by one,
        // so 3 bytes written are reported as 4. The build has to notice this from the length, as
        // the return value still says success.
        if (failing == Call::EncodeOverflows) *destinationLength += 1;
        return result;
    };
    m.GetDecodedLength = [](uint32_t index, int32_t type, const void* source, uint32_t length,
                            uint32_t* decoded) -> int32_t {
        record("DecodedLength");
        return failing == Call::DecodedLength ? 0 : LBA_GetDecodedLength(index, type, source, length, decoded);
    };
    m.InitHashValue = [](uint32_t slot) -> int32_t {
        record("InitHash");
        return failing == Call::InitHash ? 0 : LBH_InitHashValue(slot);
    };
    m.ComputeHash = [](uint32_t slot, const void* data, uint32_t length) -> int32_t {
        record("ComputeHash");
        return failing == Call::ComputeHash ? 0 : LBH_ComputeHash(slot, data, length);
    };
    m.GetHashValue = [](uint32_t slot, uint16_t* value) -> int32_t {
        record("GetHash");
        return failing == Call::GetHash ? 0 : LBH_GetHashValue(slot, value);
    };
    m.SetPackingInfoA = [](uint32_t index, const char* name, const char* ext, uint32_t decoded,
                           uint32_t stored, int32_t type, int32_t crcFlag, uint32_t crc,
                           const LB_FileTime* time, const void* data) -> int32_t {
        record("SetPackingInfo");
        return failing == Call::SetPackingInfo
                   ? 0
                   : LBP_SetPackingInfoA(index, name, ext, decoded, stored, type, crcFlag, crc, time, data);
    };
    // ResolvePosition and DestroyPacker return nothing, so these two wrappers only record the call
    // and pass it on.
    m.ResolvePosition = []() {
        record("ResolvePosition");
        LBP_ResolvePosition();
    };
    m.SaveToFileA = [](const char* path) -> int32_t {
        record("Save");
        return failing == Call::Save ? 0 : LBP_SaveToFileA(path);
    };
    m.DestroyPacker = []() {
        record("DestroyPacker");
        LBP_DestroyPacker();
    };
    return m;
}

// Gives each test a temp folder, a scripted message backend and a builder that runs on the wrapped
// manager. Members are initialised in declaration order, so dir must stay ahead of out, and
// manager ahead of utils.
class BuildArchiveTest : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedMessageScope messages;
    LumbraManagerFunctions manager = wrappedManager();
    brimforge::TBrimforgeUtils utils{manager};
    std::u16string out = platform::utf8ToUtf16((dir / "song.pak").string());

    // The recording state is global and outlives the fixture object, so it is reset here;
    // otherwise a failure or call list from one test would leak into the next in the same process.
    void SetUp() override {
        failing = Call::None;
        calls.clear();
        encodes.clear();
        mostEncodesAtOnce = 0;
        encodeLinger = std::chrono::milliseconds(0);
        ASSERT_EQ(LBA_LoadPluginW(platform::utf8ToUtf16(LUMBRA_TEST_PLUGIN_DIR).c_str()), 1);
        // The exact order of the manager calls is that of a build on one thread.
        useThreads(1);
    }

    // Sets the thread count through an ini file, as LoadConfig takes it, and reads it back to
    // prove that the value was accepted unchanged. It writes into dir, so it has to run before a
    // file there is made unopenable. A failed ASSERT leaves only this helper, not the calling
    // test.
    void useThreads(int threads) {
        const auto ini = dir / "threads.ini";
        writeFile(ini, bytesOf("[General]\r\nBuildThreads=" + std::to_string(threads) + "\r\n"));
        ASSERT_TRUE(utils.LoadConfig(platform::utf8ToUtf16(ini.string())));
        ASSERT_EQ(utils.Config().BuildThreads, threads);
    }
    void TearDown() override { LBA_UnloadPlugin(); }

    // Writes contents to dir and returns the record that describes the file, with name and
    // extension split off its path. The compression level is 0; tests that need another set it on
    // the returned record. Calling it twice with one fileName overwrites the first file.
    TBrimforgeTargetFileInfo file(const std::string& fileName, const Bytes& contents,
                                  int32_t type = 0, bool preEncoded = false) {
        writeFile(dir / fileName, contents);
        const auto path = platform::utf8ToUtf16((dir / fileName).string());
        std::u16string name, ext;
        brimforge::SplitEntryName(path, name, ext);
        return {path, name, ext, type, 0, preEncoded};
    }

    // Returns BuildArchive's result. Builds within a test share the output path, so a test that
    // builds more than once must read the archive, or remove it, before the next build.
    bool build(std::span<const TBrimforgeTargetFileInfo> records,
               brimforge::BuildProgressCallback progress = nullptr, void* data = nullptr) {
        return utils.BuildArchive(nullptr, 3, 0, records, progress, data, out);
    }

    bool archiveExists() const { return std::filesystem::exists(dir / "song.pak"); }

    // Reads calls without the lock, which holds only because it is used after build has returned.
    size_t callCount(const std::string& name) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), name)); }
};

// The tests' reader is checked against the format's own worked example before it is trusted.
TEST(ArchiveReader, AcceptsTheFormatsExampleAndRejectsAnyChangedByte) {
    Bytes example = {0x4C, 0x75, 0x6D, 0x62, 0x72, 0x61, 0x00, 0x03, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                     0x61, 0x62, 0x63};
    // The zero padding places each part at its offset: 19 bytes are filled up to 32, one more byte
    // follows, then zeros up to 53. The next 19 bytes end at 72, zeros reach 80, and the last two
    // bytes make 82.
    example.resize(32, 0);
    example.push_back(0x61);
    example.resize(53, 0);
    for (const int b : {0x74, 0x78, 0x74, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0xDA, 0x61}) example.push_back(static_cast<uint8_t>(b));
    example.resize(80, 0);
    example.push_back(0xD3);
    example.push_back(0x05);
    const Archive archive = readArchive(example);
    ASSERT_EQ(archive.entries.size(), 1u);
    EXPECT_EQ(archive.entries[0].name, "a");
    EXPECT_EQ(archive.entries[0].stored, bytesOf("abc"));
    for (size_t i = 0; i < example.size(); ++i) {
        Bytes changed = example;
        // Flips the lowest bit of one byte in a fresh copy, so each round has a single change.
        // Padding bytes take part too: a zero turned into 1 must be rejected like any other
        // change.
        changed[i] ^= 0x01;
        EXPECT_THROW(readArchive(changed), ArchiveFormatError) << "byte " << i;
    }
}

TEST_F(BuildArchiveTest, WritesEveryRecordInOrderWithItsCrcAndTime) {
    const Bytes first = randomBytes(100, 1), second = randomBytes(17, 2);
    const std::vector records{file("one.bin", first, 0), file("two.dat", second, 3)};

    ASSERT_TRUE(build(records));

    EXPECT_TRUE(messages.messages->shown.empty());
    const Archive archive = readArchive(readFile(dir / "song.pak"));
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].name, "one");
    EXPECT_EQ(archive.entries[0].stored, first);
    EXPECT_EQ(archive.entries[1].ext, "dat");
    EXPECT_EQ(archive.entries[1].decodedSize, 17u);
    EXPECT_EQ(archive.entries[1].encodeType, 3);
    // The time comes from the file just written and cannot be known beforehand, so the test only
    // checks that one was recorded.
    EXPECT_NE(archive.entries[1].lastWriteTime, 0u);
    // The packer is emptied once the file is written.
    EXPECT_EQ(calls.back(), "DestroyPacker");
}

TEST_F(BuildArchiveTest, AnEmptyListReturnsFalseWithoutCallingTheManager) {
    EXPECT_FALSE(build({}));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(messages.messages->shown.empty());
}

// One failing call and the message the build must show for it. PrintTo is found by GoogleTest
// through the argument's type and prints the name in place of the struct's bytes.
struct FailingCallCase {
    friend void PrintTo(const FailingCallCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    Call call;
    std::u16string_view message;
    // Set for the DecodedLength row alone: the decoded length is asked of the codec when the
    // source is already encoded, so plain records would not reach that step.
    bool preEncoded = false;
};

class FailingCallTest : public BuildArchiveTest, public ::testing::WithParamInterface<FailingCallCase> {};

TEST_P(FailingCallTest, ReportsTheStepOnceCleansUpAndWritesNothing) {
    const auto& param = GetParam();
    const std::vector records{file("a.txt", bytesOf("abc"), 3, param.preEncoded),
                              file("b.txt", bytesOf("def"), 3, param.preEncoded)};
    failing = param.call;

    EXPECT_FALSE(build(records));

    // Comparing the whole list checks both the text and that it was shown once, without a second
    // message from a later step or from the cleanup.
    EXPECT_EQ(messages.messages->texts(), std::vector<std::u16string>{std::u16string(param.message)});
    EXPECT_EQ(messages.messages->shown[0].caption, text::kCaptionError);
    EXPECT_EQ(messages.messages->shown[0].icon, brimforge::MessageIcon::Error);
    EXPECT_FALSE(archiveExists());
    // Once the packer exists, it is emptied at the end, whatever failed.
    EXPECT_EQ(callCount("DestroyPacker"), param.call == Call::CreatePacker ? 0u : 1u);
    // The first entry's failure stops the build: the second record is never looked at.
    EXPECT_LE(callCount("IsSupported"), param.call == Call::Save ? 2u : 1u);

    // A second build from scratch is not hurt by the first.
    failing = Call::None;
    // Drops the first build's error, so the check after the second build sees only new messages.
    messages.messages->shown.clear();
    EXPECT_TRUE(build(records));
    EXPECT_TRUE(messages.messages->shown.empty());
}

// InitHash has no row because its failure does not stop a build; the test after this table covers
// it. The last argument turns each row's name into the test's suffix, so the names must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingCallTest,
    ::testing::Values(
        FailingCallCase{"CreatePacker", Call::CreatePacker, text::kPackerCreateFailed},
        FailingCallCase{"IsSupported", Call::IsSupported, text::kUnsupportedEncodeType},
        FailingCallCase{"MaximumLength", Call::MaximumLength, text::kMaximumEncodedLengthFailed},
        FailingCallCase{"Encode", Call::Encode, text::kEncodeFailed},
        FailingCallCase{"EncodeOverflows", Call::EncodeOverflows, text::kEncodeFailed},
        FailingCallCase{"DecodedLength", Call::DecodedLength, text::kDecodedLengthFailed, true},
        FailingCallCase{"ComputeHash", Call::ComputeHash, text::kCrcComputeFailed},
        FailingCallCase{"GetHash", Call::GetHash, text::kCrcGetFailed},
        FailingCallCase{"SetPackingInfo", Call::SetPackingInfo, text::kPackingInfoFailed},
        FailingCallCase{"Save", Call::Save, text::kWriteFailed}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A failed InitHash is tolerated: the build still succeeds, the entry gets flag 0 and CRC 0, and
// ComputeHash is not called.
TEST_F(BuildArchiveTest, WithoutAHashSlotEntriesAreRecordedWithoutACrc) {
    const std::vector records{file("a.txt", bytesOf("abc"))};
    failing = Call::InitHash;

    ASSERT_TRUE(build(records));

    const Archive archive = readArchive(readFile(dir / "song.pak"));
    EXPECT_EQ(archive.entries.at(0).crcFlag, 0);
    EXPECT_EQ(archive.entries.at(0).crc, 0);
    EXPECT_EQ(callCount("ComputeHash"), 0u);
}

// Collects progress reports and answers 0 at index stopAt, which ends the build. Indexes start at
// 0, so the default of -1 does not match any report. The object is passed as data and must outlive
// the build.
struct Progress {
    std::vector<std::pair<int32_t, int32_t>> reports;
    int32_t stopAt = -1;
    static int32_t callback(void* data, int32_t index, int32_t count) {
        auto* self = static_cast<Progress*>(data);
        self->reports.emplace_back(index, count);
        return index == self->stopAt ? 0 : 1;
    }
};

TEST_F(BuildArchiveTest, ProgressIsReportedAfterEachRecordedEntry) {
    const std::vector records{file("a", bytesOf("a")), file("b", bytesOf("b")), file("c", bytesOf("c"))};
    Progress progress;

    ASSERT_TRUE(build(records, Progress::callback, &progress));

    // The index counts from 0 while the second number stays the total, so the last of three
    // reports is 2 of 3 and not 3 of 3.
    EXPECT_EQ(progress.reports, (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {1, 3}, {2, 3}}));
}

TEST_F(BuildArchiveTest, ProgressThatSaysStopEndsTheBuildEvenAfterTheLastEntry) {
    const std::vector records{file("a", bytesOf("a")), file("b", bytesOf("b"))};
    for (const int32_t stopAt : {0, 1}) {
        // Both rounds run in one test, so what SetUp would clear between tests is cleared by hand
        // here.
        calls.clear();
        messages.messages->shown.clear();
        Progress progress{{}, stopAt};

        EXPECT_FALSE(build(records, Progress::callback, &progress));

        // The report follows the recording of its entry, so stopping at index 0 leaves one
        // SetPackingInfo call and stopping at 1 leaves two. Stopping at 1 is the last entry, and
        // the build must still end before ResolvePosition and leave no archive.
        EXPECT_EQ(callCount("SetPackingInfo"), static_cast<size_t>(stopAt + 1));
        EXPECT_EQ(callCount("ResolvePosition"), 0u);
        EXPECT_EQ(messages.messages->texts(), std::vector<std::u16string>{std::u16string(text::kBuildCancelledByUser)});
        EXPECT_FALSE(archiveExists());
    }
}

TEST_F(BuildArchiveTest, ASourceThatDisappearedIsNamedInTheMessage) {
    auto record = file("gone.txt", bytesOf("x"));
    // The record is made while the file exists and the file removed afterwards, as when a source
    // vanishes between being listed and being built.
    std::filesystem::remove(dir / "gone.txt");

    EXPECT_FALSE(build(std::span(&record, 1)));

    // The text is written out here instead of being put together with text::fileFailure, so a
    // change to the wording or to the line breaks makes the test fail.
    EXPECT_EQ(messages.messages->texts(),
              std::vector<std::u16string>{record.FileFullPath + u"\r\nファイルを開けませんでした。\r\nLumbra の作成を中止します。"});
}

TEST_F(BuildArchiveTest, AFolderGivenAsSourceCannotBeOpened) {
    std::filesystem::create_directory(dir / "folder");
    // Filled in by hand, since the file helper would try to write a regular file at that path.
    const TBrimforgeTargetFileInfo record{platform::utf8ToUtf16((dir / "folder").string()), u"f", u"", 0, 0, false};

    EXPECT_FALSE(build(std::span(&record, 1)));

    ASSERT_EQ(messages.messages->shown.size(), 1u);
    EXPECT_NE(messages.messages->shown[0].text.find(text::kFileOpenFailed), std::u16string::npos);
}

// The window hands names it measured itself; one the code page cannot hold is refused.
TEST_F(BuildArchiveTest, ANameOutsideTheArchiveCodePageCannotBeRecorded) {
    auto record = file("a.txt", bytesOf("a"));
    // Replaced after file() has run, so the source still opens under its plain path and the
    // failure comes when the entry is recorded.
    record.Name.assign(1, u'€');  // (assigning the literal trips a false GCC 12 warning)

    EXPECT_FALSE(build(std::span(&record, 1)));

    EXPECT_EQ(messages.messages->texts(), std::vector<std::u16string>{std::u16string(text::kPackingInfoFailed)});
}

TEST_F(BuildArchiveTest, OnlyTheGivenRecordsAreBuilt) {
    const std::vector records{file("a", bytesOf("a")), file("b", bytesOf("b"))};

    // The span covers one of the two records, so the build must take its count from the span and
    // not from the vector behind it.
    ASSERT_TRUE(build(std::span(records).first(1)));

    EXPECT_EQ(readArchive(readFile(dir / "song.pak")).entries.size(), 1u);
}

// Store and Not entries are encoded in the buffer the file was read into; other codecs need a
// destination of their own.
TEST_F(BuildArchiveTest, StoreAndNotEncodeInTheBufferTheFileWasReadInto) {
    const Bytes stored = randomBytes(5000, 3), inverted = randomBytes(70000, 4);
    std::vector records{file("s.bin", stored, 0), file("n.bin", inverted, 3)};
#ifdef LUMBRA_TEST_HAVE_QUENZA
    records.push_back(file("q.bin", stored, 1));
#endif

    ASSERT_TRUE(build(records));

    // The pairs are in record order, which can be relied on because SetUp chose one thread. True
    // means that source and destination were the same buffer.
    std::vector<std::pair<int32_t, bool>> expected{{0, true}, {3, true}};
#ifdef LUMBRA_TEST_HAVE_QUENZA
    expected.emplace_back(1, false);
#endif
    EXPECT_EQ(encodes, expected);
    const Archive archive = readArchive(readFile(dir / "song.pak"));
    EXPECT_EQ(archive.entries.at(0).stored, stored);
    Bytes expectedNot = inverted;
    // Type 3 inverts each bit, so the expected bytes are the source XOR 0xFF: 0x0F is stored as
    // 0xF0.
    for (auto& b : expectedNot) b ^= 0xFF;
    EXPECT_EQ(archive.entries.at(1).stored, expectedNot);
}

// The build's memory is bounded by its number of threads, each holding one entry under way; the
// thread that records the entries is one of them.
TEST_F(BuildArchiveTest, NoMoreEntriesAreEncodedAtOnceThanTheBuildHasThreads) {
    std::vector<TBrimforgeTargetFileInfo> records;
    for (int i = 0; i < 24; ++i) records.push_back(file("e" + std::to_string(i) + ".bin", randomBytes(100, i), 3));
    // Encoding 100 bytes is so quick that calls might not meet; with 2 ms each, a build that ran
    // too many at once would show up in the maximum.
    encodeLinger = std::chrono::milliseconds(2);

    for (const int threads : {1, 2, 3}) {
        useThreads(threads);
        // The maximum only grows during a build, so it has to start again at 0 for each thread
        // count.
        mostEncodesAtOnce = 0;
        ASSERT_TRUE(build(records)) << threads << " threads";
        EXPECT_LE(mostEncodesAtOnce, threads) << threads << " threads";
        // Shows that encoding was reached at all. Reaching the full number of threads is not
        // demanded, since that depends on how the system schedules them.
        EXPECT_GE(mostEncodesAtOnce, 1) << threads << " threads";
    }
}

// What a build shows and writes does not depend on the number of its threads: each case is
// built on one thread, then on 2 and on 7, which must give the same archive bytes, messages
// and progress reports, the same first failure in list order included.
struct ThreadCase {
    friend void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    bool copyCodec = false;  // every entry goes to the fixture codec (type 1) instead
    int unreadableAt = -1;
    int unsupportedAt = -1;  // Store with level 5, which no plug-in encodes
    int encodeFailsAt = -1;  // copy codec only: a source it refuses
    int stopAt = -1;         // the progress callback says stop after this entry
    // Expected of the one-thread build: the message (after the failing file's path when
    // namesRecord is set), and the number of progress reports.
    std::u16string_view message = {};
    int namesRecord = -1;
    // A failure at index n leaves n reports, because the failing entry is not reported; a stop at
    // index n leaves n + 1, because the report that answers stop counts. So unreadableAt 6 gives
    // 6, and stopAt 3 gives 4.
    size_t reports = 0;
};

class ThreadCountTest : public BuildArchiveTest, public ::testing::WithParamInterface<ThreadCase> {
protected:
    static constexpr int kRecords = 12;

    // What must be equal across thread counts. The archive stays empty when the build wrote none.
    struct Outcome {
        bool written = false;
        Bytes archive;
        std::vector<std::u16string> messages;
        std::vector<std::pair<int32_t, int32_t>> reports;
    };

    // Sizes around the edges (empty, one byte, the 64 KiB of the writer's gathering) and
    // every path: Store, Not, pre-encoded, and Quenza where it is built.
    std::vector<TBrimforgeTargetFileInfo> makeRecords(const ThreadCase& c) {
        static constexpr size_t kSizes[kRecords] = {0, 1, 3000, 65536, 100, 70001,
                                                    17, 4096, 250000, 5, 1234, 9};
        std::vector<TBrimforgeTargetFileInfo> records;
        for (int i = 0; i < kRecords; ++i) {
            Bytes contents = randomBytes(kSizes[i], static_cast<uint32_t>(i + 10));
            // Set before the file is written. It takes effect only together with copyCodec, which
            // sends the entry to the codec that refuses this text.
            if (i == c.encodeFailsAt) contents = bytesOf("fail, said the test");
            // Types alternate between 0 and 3, and records 4 and 9 are marked as pre-encoded. In
            // the copy codec cases each record has type 1 and none is pre-encoded.
            int32_t type = c.copyCodec ? 1 : std::array{0, 3, 0, 3}[i % 4];
            bool preEncoded = !c.copyCodec && i % 5 == 4;
#ifdef LUMBRA_TEST_HAVE_QUENZA
            // Records 2, 5, 8 and 11 go to Quenza. The random contents are not Quenza data, so
            // such a record must not be marked as pre-encoded.
            if (!c.copyCodec && i % 3 == 2) type = 1, preEncoded = false;
#endif
            auto record = file("f" + std::to_string(i) + ".bin", contents, type, preEncoded);
            if (type == 1) record.CompressionLevel = 5;
            // Comes after the type 1 line so that it has the last word: record 7 ends as type 0
            // with level 5, whatever type it was given above.
            if (i == c.unsupportedAt) record.CompressionLevel = 5, record.EncodeType = 0;
            records.push_back(record);
        }
        return records;
    }

    Outcome buildOn(int threads, std::span<const TBrimforgeTargetFileInfo> records,
                    const ThreadCase& c) {
        // Must come before the file is made unopenable, as it writes threads.ini into the same
        // folder.
        useThreads(threads);
        // Removes the archive of the previous thread count; otherwise a failed build would seem to
        // have written one.
        std::filesystem::remove(dir / "song.pak");
        messages.messages->shown.clear();
        // Only for the build itself: meanwhile the test may be unable to write its files.
        std::optional<UnopenableFile> unreadable;
        // The name must match the one makeRecords gives, so index 6 locks f6.bin. The lock ends
        // when this function returns, which makes the file usable again for the next thread count.
        if (c.unreadableAt >= 0) unreadable.emplace(dir / ("f" + std::to_string(c.unreadableAt) + ".bin"));
        Progress progress{{}, c.stopAt};
        Outcome outcome;
        outcome.written = build(records, Progress::callback, &progress);
        if (archiveExists()) outcome.archive = readFile(dir / "song.pak");
        outcome.messages = messages.messages->texts();
        outcome.reports = progress.reports;
        return outcome;
    }
};

TEST_P(ThreadCountTest, AnyNumberOfThreadsGivesWhatOneThreadGives) {
    const ThreadCase& c = GetParam();
    // SetUp has loaded the ordinary plug-ins; this loads the fixture folder, whose codec takes the
    // type 1 entries of these cases.
    if (c.copyCodec) {
        const std::string copyCodecDir = std::string(LUMBRA_TEST_FIXTURE_PLUGIN_DIR) + "copy-codec/";
        ASSERT_EQ(LBA_LoadPluginW(platform::utf8ToUtf16(copyCodecDir).c_str()), 1);
    }
    // The files are written once and used by all three builds. Archives hold each file's last
    // write time, so writing the files again for each build could make the bytes differ for a
    // reason that has nothing to do with threads.
    const auto records = makeRecords(c);

    const Outcome one = buildOn(1, records, c);

    // An empty message in the case stands for a build that is expected to succeed.
    const bool fails = !c.message.empty();
    EXPECT_EQ(one.written, !fails);
    EXPECT_EQ(one.archive.empty(), fails);
    std::vector<std::u16string> expectedMessages;
    if (fails) {
        // Failures tied to a file are shown with its path in front, others with the bare text;
        // namesRecord tells which form to expect and for which record.
        expectedMessages.push_back(c.namesRecord >= 0
                                       ? text::fileFailure(records[c.namesRecord].FileFullPath, c.message)
                                       : std::u16string(c.message));
    }
    EXPECT_EQ(one.messages, expectedMessages);
    ASSERT_EQ(one.reports.size(), c.reports);
    for (size_t i = 0; i < one.reports.size(); ++i) {
        // Reports must come in list order without gaps, and the total stays 12 even in a build
        // that ends early.
        EXPECT_EQ(one.reports[i], std::make_pair(static_cast<int32_t>(i), kRecords));
    }
    if (!fails) {
        EXPECT_EQ(readArchive(one.archive).entries.size(), static_cast<size_t>(kRecords));
    }

    // The one-thread result was checked against the case above, so comparing with it is enough for
    // the other thread counts.
    for (const int threads : {2, 7}) {
        const Outcome many = buildOn(threads, records, c);
        EXPECT_EQ(many.written, one.written) << threads << " threads";
        // Compared inside EXPECT_TRUE so that a mismatch prints the short text instead of the
        // contents of two large byte vectors.
        EXPECT_TRUE(many.archive == one.archive) << threads << " threads: the archives differ";
        EXPECT_EQ(many.messages, one.messages) << threads << " threads";
        EXPECT_EQ(many.reports, one.reports) << threads << " threads";
    }
}

// Rows with two faults pin down the order. With faults at 4 and 8, entries 0 to 3 are reported and
// the message is that of 4, even if another thread has already met 8. With a stop at 2, the faults
// at 9 and 10 must not be shown. Designated initialisers have to follow the order of the fields in
// ThreadCase.
INSTANTIATE_TEST_SUITE_P(
    Builds, ThreadCountTest,
    ::testing::Values(
        ThreadCase{.name = "EveryEntryWritten", .reports = 12},
        ThreadCase{.name = "UnreadableFileInTheMiddle", .unreadableAt = 6,
                   .message = text::kFileOpenFailed, .namesRecord = 6, .reports = 6},
        ThreadCase{.name = "UnsupportedPairInTheMiddle", .unsupportedAt = 7,
                   .message = text::kUnsupportedEncodeType, .reports = 7},
        ThreadCase{.name = "EncodeFailureInTheMiddle", .copyCodec = true, .encodeFailsAt = 5,
                   .message = text::kEncodeFailed, .reports = 5},
        ThreadCase{.name = "CopyCodecWritesEveryEntry", .copyCodec = true, .reports = 12},
        ThreadCase{.name = "CancelledByTheProgressCallback", .stopAt = 3,
                   .message = text::kBuildCancelledByUser, .reports = 4},
        // The first failure in list order wins over those that threads ran into ahead of it.
        ThreadCase{.name = "CancelBeforeLaterFailures", .unreadableAt = 9, .unsupportedAt = 10,
                   .stopAt = 2, .message = text::kBuildCancelledByUser, .reports = 3},
        ThreadCase{.name = "FirstOfTwoFailures", .unreadableAt = 8, .unsupportedAt = 4,
                   .message = text::kUnsupportedEncodeType, .reports = 4}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

#ifdef LUMBRA_TEST_HAVE_QUENZA
TEST_F(BuildArchiveTest, QuenzaEntriesAreCompressedAndPreEncodedOnesKeptAsTheyAre) {
    Bytes repetitive;
    // Repeats the seven characters of the literal, blank included, up to 2000 bytes, so the data
    // compresses well.
    for (int i = 0; i < 2000; ++i) repetitive.push_back(static_cast<uint8_t>("lumbra "[i % 7]));
    auto compressed = file("r.txt", repetitive, 1);
    compressed.CompressionLevel = 5;

    ASSERT_TRUE(build(std::span(&compressed, 1)));
    const Archive first = readArchive(readFile(dir / "song.pak"));
    ASSERT_EQ(first.entries.size(), 1u);
    EXPECT_EQ(first.entries[0].encodeType, 1);
    EXPECT_EQ(first.entries[0].decodedSize, repetitive.size());
    // A quarter of 2000 bytes is 500; staying below it shows that the entry was really compressed
    // and not merely copied.
    EXPECT_LT(first.entries[0].storedSize, repetitive.size() / 4);

    // The encoded bytes, given back as a pre-encoded file, are stored unchanged.
    const auto preEncoded = file("r.qz", first.entries[0].stored, 1, true);
    ASSERT_TRUE(build(std::span(&preEncoded, 1)));
    const Archive second = readArchive(readFile(dir / "song.pak"));
    EXPECT_EQ(second.entries.at(0).stored, first.entries[0].stored);
    // The file on disk now has only the compressed size, so a decoded size of 2000 must have been
    // taken from the encoded data and not from the file's length.
    EXPECT_EQ(second.entries.at(0).decodedSize, repetitive.size());
}
#endif

}  // namespace
}  // namespace lumbra::test
