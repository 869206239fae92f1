// The whole road of an archive and back: entries that the input describes are written as files
// and built into an archive by the packing tool's build driver through the manager's packer;
// the reader library must give every entry back as it went in (name, type, time, CRC, stored
// and decoded bytes); `lumbra unpack` must say that the folder it writes rebuilds the archive
// exactly, its list must name every entry as it went in, and `brimforge -list` on that folder
// must write the same bytes again.
//
// The manager writes only to files, so each run works in a folder of its own, on /dev/shm where
// there is one (memory, and every file time kept), else in the temporary folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/crc16.h"
#include "fuzz/lumbra/unpack/fuzzed_entries.h"
#include "lumbra/plugins/plugin_session.h"
#include "lumbra/reader.h"
#include "lumbra/unpack/unpack_command.h"
#include "platform/file_status.h"
#include "platform/readable_file.h"
#include "platform/replacing_file.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"
#include "tests/support/in_folder.h"
#include "tests/support/reader_handle.h"
#include "tool/build/manager_gateway.h"
#include "tool/cli/brimforge_silent.h"
#include "tool/messages/message_box.h"

namespace {

using lumbra::fuzz::FuzzedEntry;
namespace fs = std::filesystem;

constexpr char kPluginFolder[] = LUMBRA_FUZZ_PLUGIN_DIR;

struct WorkFolder {
    fs::path root;
    lumbra::fuzz::TimeRange times = lumbra::fuzz::TimeRange::any;
};

WorkFolder& work() {
    static WorkFolder folder;
    return folder;
}

// What the packing tool said: nothing is expected but its closing note.
class RecordedMessages final : public brimforge::MessageBackend {
public:
    brimforge::MessageAnswer Show(const brimforge::Message& message) override {
        said_ << "message \"" << lumbra::platform::utf16ToUtf8(message.caption) << "\": "
              << lumbra::platform::utf16ToUtf8(message.text) << '\n';
        ++shown_;
        return brimforge::MessageAnswer::Ok;
    }
    void Note(std::u16string_view line) override {
        said_ << "note: " << lumbra::platform::utf16ToUtf8(line) << '\n';
    }

    size_t shown() const { return shown_; }
    std::string said() const { return said_.str(); }
    void clear() {
        said_.str({});
        shown_ = 0;
    }

private:
    std::ostringstream said_;
    size_t shown_ = 0;
};

const std::shared_ptr<RecordedMessages>& recordedMessages() {
    static const auto recorded = std::make_shared<RecordedMessages>();
    return recorded;
}

RecordedMessages& messages() { return *recordedMessages(); }

// The run's files stay where they are, to be looked at.
[[noreturn]] void fail(const std::string& what, const std::string& detail = {}) {
    std::cerr << "archive round trip: " << what << '\n' << detail << messages().said()
              << "(the files are in " << work().root.string() << ")\n";
    std::abort();
}

std::string quoted(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
        text += (c >= 0x20 && c < 0x7F) ? std::string(1, c) : std::string(hex);
    }
    return '"' + text + '"';
}

std::string entryText(size_t index, const FuzzedEntry& entry) {
    return "entry " + std::to_string(index + 1) + " " + quoted(entry.name) + "." +
           quoted(entry.extension);
}

std::u16string pathText(const fs::path& path) { return lumbra::platform::utf8ToUtf16(path.string()); }

std::vector<std::byte> fileBytes(const fs::path& path) {
    const auto text = lumbra::platform::readWholeFileOrStream(pathText(path), UINT32_MAX);
    if (!text) fail("cannot read " + path.string());
    const auto* bytes = reinterpret_cast<const std::byte*>(text->data());
    return {bytes, bytes + text->size()};
}

void writeFile(const fs::path& path, std::span<const std::byte> bytes, uint64_t lastWriteTime) {
    auto file = lumbra::platform::ReplacingFile::create(pathText(path));
    if (!file || !file->write(bytes) || !file->setLastWriteTime(lastWriteTime) || !file->commit()) {
        fail("cannot write the source file " + path.string());
    }
}

// The quick form of the packing tool's Quenza level 0, for comparing the stored bytes: each
// run of up to 32 bytes behind a flag word of zeros.
std::vector<std::byte> quenzaStoredGroups(std::span<const std::byte> contents) {
    std::vector<std::byte> data;
    for (size_t at = 0; at < contents.size(); at += 32) {
        data.insert(data.end(), 4, std::byte{0});
        const auto run = contents.subspan(at, std::min<size_t>(32, contents.size() - at));
        data.insert(data.end(), run.begin(), run.end());
    }
    return data;
}

// The stored bytes an entry must have where they follow from its contents alone.
std::optional<std::vector<std::byte>> expectedStored(const FuzzedEntry& entry) {
    if (entry.preEncoded) return entry.file;
    switch (entry.encodeType) {
        case LB_ENCODE_STORE:
            return entry.contents;
        case LB_ENCODE_NOT: {
            std::vector<std::byte> inverted = entry.contents;
            for (std::byte& b : inverted) b = ~b;
            return inverted;
        }
        case LB_ENCODE_QUENZA:
            if (entry.level == 0 || entry.contents.size() <= 2) return quenzaStoredGroups(entry.contents);
            return std::nullopt;  // the search's choices are the encoder's own
        default:
            return std::nullopt;
    }
}

brimforge::TArrayBrimforgeTargetFileInfo writeSourceFiles(const std::vector<FuzzedEntry>& entries,
                                                          const fs::path& folder) {
    fs::create_directories(folder);
    brimforge::TArrayBrimforgeTargetFileInfo records;
    for (size_t i = 0; i < entries.size(); ++i) {
        const FuzzedEntry& entry = entries[i];
        const fs::path path = folder / ("f" + std::to_string(i));
        writeFile(path, entry.file, entry.lastWriteTime);
        records.push_back({pathText(path), lumbra::platform::fromArchiveCodePage(entry.name),
                           lumbra::platform::fromArchiveCodePage(entry.extension), entry.encodeType,
                           entry.level, entry.preEncoded});
    }
    return records;
}

void build(const brimforge::TArrayBrimforgeTargetFileInfo& records, const fs::path& archive) {
    const lumbra::cli::PluginSession plugins(kPluginFolder);
    if (plugins.status() != lumbra::cli::PluginLoadStatus::loaded) fail(std::string("no plug-ins in ") + kPluginFolder);
    const brimforge::TBrimforgeUtils utils;
    if (!utils.BuildArchive(nullptr, 3, 0, records, nullptr, nullptr, pathText(archive))) {
        fail("the build driver did not write the archive");
    }
}

void checkEntry(const LumbraReader* reader, uint32_t index, const FuzzedEntry& entry) {
    const std::string which = entryText(index, entry);
    LumbraEntryInfo info{};
    if (lumbra_reader_entry_info(reader, index, &info) != LUMBRA_READER_OK) fail(which + ": no record");
    if (info.name != entry.name || info.extension != entry.extension) {
        fail(which + ": read back as " + quoted(info.name) + "." + quoted(info.extension));
    }
    if (info.encode_type != entry.encodeType || info.last_write_time != entry.lastWriteTime ||
        info.decoded_size != entry.contents.size() || info.has_crc != 1) {
        fail(which + ": type " + std::to_string(info.encode_type) + ", time " +
             std::to_string(info.last_write_time) + ", decoded size " +
             std::to_string(info.decoded_size) + ", CRC flag " + std::to_string(info.has_crc) +
             "; it went in as type " + std::to_string(entry.encodeType) + ", time " +
             std::to_string(entry.lastWriteTime) + ", " + std::to_string(entry.contents.size()) +
             " bytes");
    }
    uint32_t found = UINT32_MAX;
    if (lumbra_reader_find(reader, entry.name.c_str(), entry.extension.c_str(), &found) != LUMBRA_READER_OK ||
        found != index) {
        fail(which + ": the lookup of its own name finds entry " + std::to_string(found + 1));
    }

    std::vector<std::byte> stored(info.stored_size);
    if (lumbra_reader_read_stored(reader, index, stored.data(), stored.size()) != LUMBRA_READER_OK) {
        fail(which + ": its stored bytes do not read");
    }
    if (info.crc != lumbra::crc16(stored)) fail(which + ": the recorded CRC is not that of its stored bytes");
    if (const auto expected = expectedStored(entry); expected && stored != *expected) {
        fail(which + ": stored as other bytes than its type and level make");
    }
    std::vector<std::byte> decoded(info.decoded_size);
    const int read = lumbra_reader_read(reader, index, decoded.data(), decoded.size());
    if (read != LUMBRA_READER_OK) fail(which + ": does not decode: " + lumbra_reader_error_text(read));
    if (decoded != entry.contents) fail(which + ": decodes to other bytes than went in");
}

void checkReadBack(const fs::path& archive, const std::vector<FuzzedEntry>& entries) {
    LumbraReader* opened = nullptr;
    const int status = lumbra_reader_open(archive.string().c_str(), &opened);
    if (status != LUMBRA_READER_OK) fail(std::string("the reader refuses the archive: ") + lumbra_reader_error_text(status));
    const lumbra::test::Reader reader(opened);
    if (lumbra_reader_entry_count(opened) != entries.size()) fail("the archive holds another number of entries");
    const int verified = lumbra_reader_verify(opened);
    if (verified != LUMBRA_READER_OK) fail(std::string("verify: ") + lumbra_reader_error_text(verified));
    for (uint32_t i = 0; i < entries.size(); ++i) checkEntry(opened, i, entries[i]);
}

void unpack(const fs::path& archive, const fs::path& folder) {
    const lumbra::cli::UnpackRequest request{archive.string(), folder.string(), false, kPluginFolder, false};
    std::ostringstream out;
    std::ostringstream err;
    const lumbra::cli::ExitCode result = lumbra::cli::runUnpackCommand(request, out, err);
    if (result != lumbra::cli::kExitSound) {
        fail("unpack ended with " + std::to_string(static_cast<int>(result)), out.str() + err.str());
    }
}

std::vector<std::u16string> listArguments(const fs::path& rebuilt) {
    return {u"-list", lumbra::cli::kRebuildListName, u"-ini", lumbra::cli::kRebuildSettingsName,
            u"-out", pathText(rebuilt), u"-strict"};
}

// The list lines as the packing tool reads them name every entry with its type; an entry that
// went in encoded has a level that reproduces it, so it comes back as a file to encode.
void checkListLines(const fs::path& rebuilt, const std::vector<FuzzedEntry>& entries) {
    brimforge::TBrimforgeSilent silent(listArguments(rebuilt), pathText(work().root / "brimforge"));
    if (!silent.ParseCommandLine() || !silent.Utils().LoadConfig(lumbra::cli::kRebuildSettingsName)) {
        fail("the packing tool cannot take the unpacked settings");
    }
    brimforge::TArrayBrimforgeTargetFileInfo lines;
    if (!silent.LoadListFile(lines) || lines.size() != entries.size()) {
        fail("the unpacked list gives " + std::to_string(lines.size()) + " of " +
             std::to_string(entries.size()) + " entries");
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const FuzzedEntry& entry = entries[i];
        const auto& line = lines[i];
        const auto name = lumbra::platform::toArchiveCodePage(line.Name);
        const auto extension = lumbra::platform::toArchiveCodePage(line.Ext);
        if (!name || !extension || *name != entry.name || *extension != entry.extension) {
            fail(entryText(i, entry) + ": its list line names " +
                 quoted(lumbra::platform::utf16ToUtf8(line.Name)) + "." +
                 quoted(lumbra::platform::utf16ToUtf8(line.Ext)));
        }
        if (line.EncodeType != entry.encodeType) fail(entryText(i, entry) + ": its list line gives another type");
        if (!entry.preEncoded && line.PreEncoded) {
            fail(entryText(i, entry) + ": no level was found for it, though level " +
                 std::to_string(entry.level) + " made it");
        }
    }
}

// As `cd FOLDER && brimforge -list list.txt -ini brimforge.ini -out REBUILT -strict` builds.
void rebuild(const fs::path& folder, const fs::path& rebuilt, const std::vector<FuzzedEntry>& entries) {
    // In the unpacked folder, where the list names its files.
    const lumbra::test::InFolder inFolder(folder);
    checkListLines(rebuilt, entries);
    brimforge::TBrimforgeSilent silent(listArguments(rebuilt), pathText(work().root / "brimforge"));
    if (!silent.Execute() || !silent.ArchiveWritten() || messages().shown() != 0) {
        fail("brimforge -list did not build the unpacked folder");
    }
}

// Whether the folder keeps file times far from now (tmpfs does, ext4 only from 1901 to 2446).
bool keepsEveryTime(const fs::path& folder) {
    const fs::path probe = folder / "time-probe";
    constexpr uint64_t kFarTimes[] = {0, 1, UINT64_MAX};
    for (const uint64_t time : kFarTimes) {
        writeFile(probe, {}, time);
        if (lumbra::platform::lastWriteTime(pathText(probe)) != time) return false;
    }
    fs::remove(probe);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path memory = "/dev/shm";
    std::error_code error;
    const fs::path base = fs::is_directory(memory, error) ? memory : fs::temp_directory_path();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%08x", std::random_device()());
    work().root = base / ("lumbra-archive-roundtrip-" + std::string(suffix));
    // Each run makes the folder and removes it when its checks pass: libFuzzer may end the
    // process without running exit handlers.
    fs::create_directories(work().root);
    if (!keepsEveryTime(work().root)) work().times = lumbra::fuzz::TimeRange::common;
    fs::remove_all(work().root);
    brimforge::InstallMessageBackend(recordedMessages());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<FuzzedEntry> entries = lumbra::fuzz::fuzzedEntries({data, size}, work().times);
    // The tool builds no archive from an empty list.
    if (entries.empty()) return 0;
    messages().clear();
    const fs::path& run = work().root;
    const fs::path archive = run / "first.pak";
    const fs::path rebuilt = run / "rebuilt.pak";
    const fs::path unpacked = run / "unpacked";

    build(writeSourceFiles(entries, run / "sources"), archive);
    checkReadBack(archive, entries);
    unpack(archive, unpacked);
    rebuild(unpacked, rebuilt, entries);
    if (fileBytes(archive) != fileBytes(rebuilt)) fail("the rebuilt archive differs from the first");
    fs::remove_all(run);
    return 0;
}
