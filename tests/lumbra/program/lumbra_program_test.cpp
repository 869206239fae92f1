// The real build/bin/lumbra, run as a program on temporary folders, and the round trip from
// build/bin/brimforge through lumbra back to the files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/child_process.h"
#include "platform/file_status.h"
#include "platform/utf16.h"
#include "tests/support/archive_builder.h"
#include "tests/support/build_paths.h"
#include "tests/support/files.h"
#include "tests/support/planted_plugin.h"
#include "tests/support/showable_text.h"
#include "tests/support/plugin_library.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace lumbra::test {
namespace {

namespace fs = std::filesystem;

const std::string kLumbra = buildPath(LUMBRA_TEST_BIN_DIR) + "lumbra";
const std::string kBrimforge = buildPath(LUMBRA_TEST_BIN_DIR) + "brimforge";
constexpr int kTimeoutSeconds = 60;

uint64_t lastWriteTimeOf(const fs::path& path) {
    return platform::lastWriteTime(platform::utf8ToUtf16(utf8Text(path))).value();
}

void setLastWriteTimeOf(const fs::path& path, uint64_t time) {
    ASSERT_TRUE(platform::setLastWriteTime(platform::utf8ToUtf16(utf8Text(path)), time));
}

class LumbraProgramTest : public ::testing::Test {
protected:
    TempDir dir;

    platform::ChildProcessResult run(const std::string& program, std::vector<std::string> arguments) {
        return runIn(dir.path(), program, std::move(arguments));
    }
    platform::ChildProcessResult runIn(const fs::path& folder, const std::string& program,
                                       std::vector<std::string> arguments,
                                       std::vector<std::pair<std::string, std::string>> environment = {}) {
        // brimforge shows a modal box on Windows when something fails, which would wait here.
        return runProgram({program, std::move(arguments), folder, std::move(environment), kTimeoutSeconds});
    }
    platform::ChildProcessResult lumbra(std::vector<std::string> arguments) {
        return run(kLumbra, std::move(arguments));
    }
};

TEST_F(LumbraProgramTest, PluginsShowsTheBuiltPluginsOfAFolder) {
    fs::create_directory(dir / "plugins");
    fs::copy_file(builtPlugin("PlainEncode"), dir / "plugins/PlainEncode.dll");
    const auto listed = lumbra({"plugins", "plugins"});
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    EXPECT_EQ(listed.standardOutput,
              "PlainEncode.dll:\n"
              "    Interface.1 Stable 2008/03/27 (1)\n"
              "    encode pairs: Store level 0\n"
              "    decode types: Store\n"
              "All plug-ins (any index):\n"
              "    encode pairs: Store level 0\n"
              "    decode types: Store\n");

    fs::create_directory(dir / "none");
    const auto none = lumbra({"plugins", "none/"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.standardOutput, "");
    EXPECT_NE(none.standardError, "");
}

TEST_F(LumbraProgramTest, FindsThePluginsBesideTheProgram) {
    // The working folder has no LumbraManagerPlugin/: the one in build/bin serves.
    const auto listed = lumbra({"plugins"});
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    EXPECT_TRUE(contains(listed.standardOutput, "PlainEncode.dll:\n    Interface.1 Stable 2008/03/27 (1)\n"));
    EXPECT_TRUE(contains(listed.standardOutput, "InvertEncode.dll:\n    Interface.1 Stable 2008/03/27 (1)\n"));

    packArchive(dir / "a.pak", {notEntry("a", "txt", bytesOf("abc"))});
    const auto tested = lumbra({"test", "a.pak"});
    EXPECT_EQ(tested.exitCode, 0) << tested.standardError;
    EXPECT_EQ(tested.standardOutput, "a.pak: OK (1 entry)\n");
}

// Standard output carries the entry's bytes untranslated, line ends and Ctrl-Z included.
TEST_F(LumbraProgramTest, CatWritesTheBytesAsTheyAre) {
    Bytes contents = bytesOf("one\ntwo\r\nthree\x1a\r");
    contents.push_back(0);
    packArchive(dir / "a.pak", {notEntry("a", "bin", contents)});
    platform::ChildProcessRequest request{kLumbra, {"cat", "a.pak", "a.bin"}, dir.path().string(), {}};
    request.timeoutSeconds = kTimeoutSeconds;
    const auto run = platform::runChildProcess(request).value();
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, std::string(contents.begin(), contents.end()));
}

// A copy of the program away from the build tree, started in a folder with a planted plug-in:
// it looks in its own installed plug-in folder, found relative to itself, and nowhere else.
TEST_F(LumbraProgramTest, ACopiedProgramUsesItsOwnPluginFolderAndNeverTheCurrentOne) {
    const fs::path bin = dir / "app" / "bin";
    fs::create_directories(bin);
    const fs::path program = bin / fs::path(LUMBRA_TEST_LUMBRA_FILE).filename();
    fs::copy_file(LUMBRA_TEST_LUMBRA_FILE, program);
    fs::copy_file(LUMBRA_TEST_MANAGER_FILE, bin / LUMBRA_TEST_MANAGER_RUNTIME_NAME);
    const fs::path work = dir / "unpacked";
    plantPluginIn(work);

    const auto run = [&](std::vector<std::string> arguments) {
        platform::ChildProcessRequest request{program.string(), std::move(arguments), work.string(), {}};
        request.timeoutSeconds = kTimeoutSeconds;
        return platform::runChildProcess(request).value();
    };

    const auto nothingInstalled = run({"plugins"});
    EXPECT_EQ(nothingInstalled.exitCode, 1);
    EXPECT_EQ(nothingInstalled.standardOutput, "");
    EXPECT_FALSE(plantedPluginRanIn(work));

    const fs::path installed = bin / LUMBRA_TEST_PLUGINDIR_FROM_BIN;
    fs::create_directories(installed);
    fs::copy_file(builtPlugin("InvertEncode"), installed / "InvertEncode.dll");
    const auto listed = run({"plugins"});
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    EXPECT_TRUE(contains(listed.standardOutput, "InvertEncode.dll:")) << listed.standardOutput;
    EXPECT_FALSE(plantedPluginRanIn(work));

    // Named by the user, the current folder serves.
    run({"plugins", "./LumbraManagerPlugin/"});
    EXPECT_TRUE(plantedPluginRanIn(work));
}

// Names that the ANSI code page of a Japanese Windows cannot hold (U+00E9, U+4E02) must reach
// the program whole and be opened, made and written as they are.
TEST_F(LumbraProgramTest, HandlesFileNamesOutsideTheAnsiCodePage) {
    const std::string name = "caf\u00E9 \u4E02";
    const fs::path folder = dir.path() / utf8Path(name);
    // The manager's "A" writer cannot name such a file: the archive is renamed after.
    packArchive(dir / "made.pak", {notEntry("a", "txt", bytesOf("abc"), 133500000000000000)});
    fs::rename(dir / "made.pak", dir.path() / utf8Path(name + ".pak"));

    const auto listed = lumbra({"list", name + ".pak"});
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    EXPECT_TRUE(contains(listed.standardOutput, "a.txt")) << listed.standardOutput;

    // Into the folder named after the archive.
    const auto unpacked = lumbra({"unpack", name + ".pak"});
    EXPECT_EQ(unpacked.exitCode, 0) << unpacked.standardError;
    EXPECT_EQ(readFile(folder / "a.txt"), bytesOf("abc"));

    const auto extracted = lumbra({"extract", "-o", name + "/" + name, name + ".pak"});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.standardError;
    EXPECT_EQ(readFile(folder / utf8Path(name) / "a.txt"), bytesOf("abc"));
    const auto again = lumbra({"extract", "-o", name + "/" + name, name + ".pak"});
    EXPECT_EQ(again.exitCode, 2) << "the file written before is found and kept";
    EXPECT_TRUE(contains(again.standardError, "a file of that name exists")) << again.standardError;
}

TEST_F(LumbraProgramTest, HelpAndUsageErrors) {
    const auto help = lumbra({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"plugins [DIR]", "list FILE", "test [--plugins DIR] FILE...",
                                "extract [--plugins DIR] [-o DIR | --beside] [-f] [--no-sync] FILE [ENTRY...]",
                                "unpack [--plugins DIR] [-o DIR] [-f] [--no-sync] FILE", "diff FILE_A FILE_B"}) {
        EXPECT_TRUE(contains(help.standardOutput, command)) << command;
    }
    EXPECT_EQ(lumbra({}).exitCode, 2);
    EXPECT_EQ(lumbra({"extract"}).exitCode, 2);
    EXPECT_EQ(lumbra({"test", "--plugins"}).exitCode, 2);
}

// One run of the program and a piece of what it must print, on standard output or error.
struct PrintedName {
    std::vector<std::string> arguments;
    int exitCode;
    bool onError;
    std::vector<std::string> shown;
};

// Every line printed must be plain text that a terminal only shows, whatever the names hold;
// standard output of cat carries the entry's bytes and is not looked at.
void expectShownEscaped(const platform::ChildProcessResult& result, const PrintedName& run) {
    std::string command;
    for (const std::string& argument : run.arguments) command += argument + " ";
    EXPECT_EQ(result.exitCode, run.exitCode) << command << result.standardError;
    if (run.arguments.front() != "cat") {
        EXPECT_TRUE(showable(result.standardOutput, true)) << command << result.standardOutput;
    }
    EXPECT_TRUE(showable(result.standardError, true)) << command << result.standardError;
    const std::string& printed = run.onError ? result.standardError : result.standardOutput;
    for (const std::string& shown : run.shown) {
        EXPECT_TRUE(contains(printed, shown)) << command << "\nlacks " << shown << "\nin " << printed;
    }
}

// Names that clear the screen, move the cursor, set a window title, ring or go back to the
// start of the line, bytes that are no text of the code page and a backslash that would read
// as an escape: every command shows them escaped, and what it writes keeps the true names.
TEST_F(LumbraProgramTest, NamesThatWouldActOnATerminalArePrintedEscaped) {
    const Bytes contents = bytesOf("abc");
    const uint64_t time = 133500000000000000;
    const std::string song = "\x89\xCC\x8E\x8C";  // 歌詞 in CP932
    packArchive(dir / "evil.pak", {storeEntry("\x1b[2J\x1b[Hcls", "txt", contents, time),
                                   storeEntry("bell\x07\rx", "txt", contents, time),
                                   storeEntry("\x81\x20" "bad", "bin", contents, time),
                                   storeEntry(song, "txt", contents, time),
                                   storeEntry("a\\x41", "txt", contents, time)});
    packArchive(dir / "plain.pak", {storeEntry(song, "txt", contents, time)});
    Bytes damaged = packArchive(dir / "damaged.pak", {storeEntry("\x1b]0;owned\x07", "txt", contents, time)});
    damaged[16] ^= 1;  // the entry's first byte: its CRC-16 no longer holds
    reseal(damaged);
    writeFile(dir / "damaged.pak", damaged);
    writeFile(dir / "new.txt", "new");

    const std::string gone = "gone\x1b[5m.txt";
    const std::vector<PrintedName> runs = {
        {{"list", "evil.pak"}, 0, false,
         {"\\x1b[2J\\x1b[Hcls.txt", "bell\\x07\\x0dx.txt", "\\x81 bad.bin", "\n歌詞.txt  ", "a\\x5cx41.txt"}},
        {{"test", "evil.pak", "damaged.pak"}, 1, false, {"damaged.pak: entry 1 \"\\x1b]0;owned\\x07.txt\", byte"}},
        {{"extract", "-o", "out", "evil.pak"}, 1, true,
         {"\"\\x1b[2J\\x1b[Hcls.txt\": not extracted: its name contains a control character",
          "\"\\x81 bad.bin\": not extracted", "\"a\\x5cx41.txt\": not extracted"}},
        {{"unpack", "-o", "unpacked", "evil.pak"}, 1, true, {"\"\\x81 bad.bin\": cannot come back exactly"}},
        {{"diff", "evil.pak", "plain.pak"}, 1, false, {"removed: entry 2 \"bell\\x07\\x0dx.txt\"\n"}},
        {{"cat", "damaged.pak", "\x1b]0;owned\x07.txt"}, 1, true, {"\"\\x1b]0;owned\\x07.txt\": not written"}},
        {{"cat", "evil.pak", gone}, 1, true, {"no entry is named gone\\x1b[5m.txt\n"}},
        {{"add", "-o", "added.pak", "evil.pak", gone}, 1, true, {"gone\\x1b[5m.txt: cannot be read as a file"}},
        {{"replace", "-o", "replaced.pak", "evil.pak", gone, "new.txt"}, 1, true, {"no entry is named gone\\x1b[5m.txt\n"}},
        {{"delete", "-o", "deleted.pak", "evil.pak", gone}, 1, true, {"no entry is named gone\\x1b[5m.txt\n"}},
        {{"rename", "-o", "renamed.pak", "evil.pak", "\x1b[2J\x1b[Hcls.txt", "bell\x07\rx.txt"}, 1, true,
         {"bell\\x07\\x0dx.txt: the name is taken by entry 2"}},
        {{"plugins", "gone\x1b[5m"}, 1, true, {"in gone\\x1b[5m/\n"}},
        {{"list", "gone\x1b[5m.pak"}, 2, true, {"lumbra: gone\\x1b[5m.pak: cannot open it as a file\n"}},
    };
    for (const PrintedName& run : runs) expectShownEscaped(lumbra(run.arguments), run);

    // The escaped names still line their columns up: each takes as many columns as it has
    // characters, and the type column starts where the heading's does.
    const std::string listing = lumbra({"list", "evil.pak"}).standardOutput;
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);
    const size_t typeColumn = line.find("Type");
    for (const std::string name : {"\\x1b[2J\\x1b[Hcls.txt", "bell\\x07\\x0dx.txt", "\\x81 bad.bin"}) {
        const size_t row = listing.find("\n" + name);
        ASSERT_NE(row, std::string::npos) << name;
        EXPECT_EQ(listing.substr(row + 1 + typeColumn, 5), "Store") << listing;
    }
    // What was written keeps the names as they are: only the one portable name became a file.
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>{"歌詞.txt"});
}

#ifndef _WIN32
// In a UTF-8 code page an archive can also hold C1 controls and bidirectional formatting,
// which would reorder or hide what follows them; those names are files Linux can hold.
TEST_F(LumbraProgramTest, BidirectionalFormattingAndC1ControlsArePrintedEscaped) {
    const Bytes contents = bytesOf("abc");
    const std::vector<std::string> names = {"invoice\xE2\x80\xAEgpj.exe", "\xC2\x9B" "2J.txt",
                                            "\xE2\x81\xA6x\xE2\x81\xA9.txt"};
    packArchive(dir / "bidi.pak", {storeEntry("invoice\xE2\x80\xAEgpj", "exe", contents),
                                   storeEntry("\xC2\x9B" "2J", "txt", contents),
                                   storeEntry("\xE2\x81\xA6x\xE2\x81\xA9", "txt", contents),
                                   storeEntry("\xFF\xFE", "txt", contents)});
    packArchive(dir / "other.pak", {storeEntry("other", "txt", contents, 133500000000000000)});
    fs::copy_file(dir / "other.pak", dir / "o\x1b[1m.pak");
    writeFile(dir / "x.txt", "x");
    fs::create_directory(dir / "plugins");
    fs::copy_file(builtPlugin("PlainEncode"), dir / "plugins" / "Plain\x1b[7m.dll");

    const std::vector<PrintedName> runs = {
        {{"list", "bidi.pak"}, 0, false,
         {"invoice\\u202egpj.exe", "\\u009b2J.txt", "\\u2066x\\u2069.txt", "\\xff\\xfe.txt"}},
        {{"extract", "-o", "out", "bidi.pak"}, 1, true, {"\"\\xff\\xfe.txt\": not extracted"}},
        {{"diff", "bidi.pak", "other.pak"}, 1, false, {"removed: entry 1 \"invoice\\u202egpj.exe\"\n"}},
        {{"plugins", "plugins"}, 0, false, {"Plain\\x1b[7m.dll:\n"}},
        // Paths with controls, which Linux file names may hold, where the commands name them.
        {{"test", "o\x1b[1m.pak"}, 0, false, {"o\\x1b[1m.pak: OK (1 entry)\n"}},
        {{"diff", "o\x1b[1m.pak", "other.pak"}, 0, false, {"o\\x1b[1m.pak and other.pak are identical"}},
        {{"extract", "-o", "out\x1b[1m", "other.pak"}, 0, false, {" to out\\x1b[1m\n"}},
        {{"unpack", "-o", "un\x1b[1m", "other.pak"}, 0, false, {" to un\\x1b[1m\n"}},
        {{"add", "-o", "new\x1b[1m.pak", "other.pak", "x.txt"}, 0, false, {"wrote new\\x1b[1m.pak ("}},
        {{"unpack", "-o", "un\x1b[1m", "other.pak"}, 2, true, {"un\\x1b[1m exists and is not an empty folder"}},
        // A path that is no UTF-8 names no file the program can open, but is said as it was typed.
        {{"list", "\xff\x1b.pak"}, 2, true, {"lumbra: \\xff\\x1b.pak: cannot open it as a file\n"}},
    };
    for (const PrintedName& run : runs) {
        expectShownEscaped(runIn(dir.path(), kLumbra, run.arguments, {{"LUMBRA_CODEPAGE", "UTF-8"}}), run);
    }
    EXPECT_EQ(filesIn(dir / "out"), std::set<std::string>(names.begin(), names.end()));
}
#endif

#if defined(LUMBRA_TEST_HAVE_BRIMFORGE)
// A varied tree packed by brimforge comes back byte for byte, with its times.
TEST_F(LumbraProgramTest, WhatBrimforgePacksComesBackAsItWas) {
    struct Source {
        std::string path;     // UTF-8, relative to the tree
        Bytes contents;
        std::string listLine; // the list-file fields after the path: name, ext, type, level, pre-encoded
        Bytes extracted;      // what the entry decodes to
        std::string entryName;
    };
    const Bytes text = bytesOf("The quick brown fox jumps over the lazy dog.\n");
    Bytes repetitive;
    for (int i = 0; i < 400; ++i) repetitive.insert(repetitive.end(), text.begin(), text.end());
    const Bytes binary = randomBytes(70000, 11);
    Bytes inverted = binary;
    for (auto& b : inverted) b = static_cast<uint8_t>(~b);
    std::vector<Source> sources{
        {"tree/readme.txt", text, ",,,0,0,0", text, "readme.txt"},
        {"tree/noise.bin", binary, ",,,3,0,0", binary, "noise.bin"},
        {"tree/empty.dat", {}, ",,,0,0,0", {}, "empty.dat"},
        {"tree/曲ソ.txt", bytesOf("歌詞"), ",,,0,0,0", bytesOf("歌詞"), "曲ソ.txt"},
        {"tree/sub dir/pre.not", inverted, ",pre,not,3,0,1", binary, "pre.not"},
    };
#if defined(LUMBRA_TEST_HAVE_QUENZA)
    sources.push_back({"tree/fast.txt", repetitive, ",fast,txt,1,0,0", repetitive, "fast.txt"});
    sources.push_back({"tree/small.txt", repetitive, ",small,txt,1,5,0", repetitive, "small.txt"});
    sources.push_back({"tree/binary.q", binary, ",,,1,5,0", binary, "binary.q"});
    // Already Quenza data: "abcabcabcabc" as the encoder writes it.
    sources.push_back({"tree/pre.qz", Bytes{0, 0, 0, 0x10, 'a', 'b', 'c', 0x82}, ",,,1,0,1",
                       bytesOf("abcabcabcabc"), "pre.qz"});
#endif
    std::string list;
    uint64_t time = 128166372000000000;
    for (const auto& source : sources) {
        const fs::path path = dir.path() / utf8Path(source.path);
        fs::create_directories(path.parent_path());
        writeFile(path, source.contents);
        setLastWriteTimeOf(path, time += 98765432101);
        list += "\"" + source.path + "\"" + source.listLine + "\n";
    }
    writeFile(dir / "list.txt", list);
    writeFile(dir / "brimforge.ini",
              "[General]\nLumbraManagerPluginDirectory=" + buildPath(LUMBRA_TEST_PLUGIN_DIR) + "\n");

    const auto packed = run(kBrimforge, {"-list", "list.txt", "-ini", "brimforge.ini", "-out", "song.pak"});
    ASSERT_EQ(packed.exitCode, 0) << packed.standardError;

    const auto listed = lumbra({"list", "song.pak"});
    EXPECT_EQ(listed.exitCode, 0) << listed.standardError;
    for (const auto& source : sources) EXPECT_TRUE(contains(listed.standardOutput, source.entryName)) << source.entryName;
    EXPECT_TRUE(contains(listed.standardOutput, std::to_string(sources.size()) + " entries"));

    const auto tested = lumbra({"test", "song.pak"});
    EXPECT_EQ(tested.exitCode, 0) << tested.standardOutput << tested.standardError;
    EXPECT_EQ(tested.standardOutput, "song.pak: OK (" + std::to_string(sources.size()) + " entries)\n");

    const auto extracted = lumbra({"extract", "song.pak", "-o", "out"});
    ASSERT_EQ(extracted.exitCode, 0) << extracted.standardError;
    for (const auto& source : sources) {
        const fs::path file = dir / "out" / utf8Path(source.entryName);
        ASSERT_TRUE(fs::exists(file)) << source.entryName;
        EXPECT_EQ(readFile(file), source.extracted) << source.entryName;
        EXPECT_EQ(lastWriteTimeOf(file), lastWriteTimeOf(dir.path() / utf8Path(source.path))) << source.entryName;
    }
}

// The round trip of unpack: the folder that lumbra writes, packed by brimforge inside it.
class UnpackRoundTripTest : public LumbraProgramTest {
protected:
    // The archive that brimforge builds in the folder from the list lumbra wrote.
    Bytes rebuild(const fs::path& folder, const std::string& output = "NEW.pak") {
        const auto packed =
            runIn(folder, kBrimforge, {"-list", "list.txt", "-ini", "brimforge.ini", "-out", output});
        EXPECT_EQ(packed.exitCode, 0) << packed.standardError;
        return fs::exists(folder / output) ? readFile(folder / output) : Bytes{};
    }

    // Unpacks the archive into folder "unpacked", expecting it to come back exactly, and checks
    // that the rebuild is identical byte for byte and for `diff`.
    void expectExactRoundTrip(const std::string& archive) {
        const auto unpacked = lumbra({"unpack", archive, "-o", "unpacked"});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.standardError;
        ASSERT_EQ(rebuild(dir / "unpacked"), readFile(dir / archive)) << unpacked.standardError;
        const auto compared = lumbra({"diff", archive, "unpacked/NEW.pak"});
        EXPECT_EQ(compared.exitCode, 0) << compared.standardOutput << compared.standardError;
    }

    std::string writeToolInputs(const std::string& list, size_t maxFileCount) {
        writeFile(dir / "list.txt", list);
        writeFile(dir / "brimforge.ini", "[General]\nMaxFileCount=" + std::to_string(maxFileCount) +
                                             "\nLumbraManagerPluginDirectory=" +
                                             buildPath(LUMBRA_TEST_PLUGIN_DIR) + "\n");
        const auto packed = run(kBrimforge, {"-list", "list.txt", "-ini", "brimforge.ini", "-out", "song.pak"});
        EXPECT_EQ(packed.exitCode, 0) << packed.standardError;
        return "song.pak";
    }
};

// A tree with every encode pair, empty and pre-encoded files, Japanese names, names with
// blanks, commas and quotes, and more entries than the default limit, packed by brimforge.
TEST_F(UnpackRoundTripTest, WhatBrimforgePacksComesBackByteForByte) {
    struct Pair {
        int type, level;
    };
    std::vector<Pair> pairs{{0, 0}, {3, 0}};
#if defined(LUMBRA_TEST_HAVE_QUENZA)
    pairs.push_back({1, 0});
    pairs.push_back({1, 5});
#endif
    std::string list;
    uint64_t time = 128166372000000000;
    const auto add = [&](const std::string& path, const Bytes& contents, const std::string& fields) {
        const fs::path file = dir.path() / utf8Path(path);
        fs::create_directories(file.parent_path());
        writeFile(file, contents);
        setLastWriteTimeOf(file, time += 98765432101);
        list += "\"" + path + "\"," + fields + "\n";
    };
    const Bytes text = bytesOf("The quick brown fox jumps over the lazy dog.\n");
    for (int i = 0; i < 210; ++i) {
        Bytes contents;
        if (i % 17 != 0) {
            for (int k = 0; k < i % 40 + 1; ++k) contents.insert(contents.end(), text.begin(), text.end());
            const Bytes noise = randomBytes(static_cast<size_t>(i * 7), static_cast<uint32_t>(i));
            contents.insert(contents.end(), noise.begin(), noise.end());
        }
        const Pair pair = pairs[static_cast<size_t>(i) % pairs.size()];
        char path[32];
        std::snprintf(path, sizeof path, "many/f%03d.txt", i);
        add(path, contents, ",," + std::to_string(pair.type) + "," + std::to_string(pair.level) + ",0");
    }
    add("tree/曲ソ.txt", bytesOf("歌詞"), ",,,0,0,0");
    add("tree/blank.txt", text, "\"a b\",txt,0,0,0");
    add("tree/comma.txt", text, "\"c,d\",\"e f\",3,0,0");
    add("tree/quote.txt", text, "\"say \"\"hi\"\"\",txt,0,0,0");
    Bytes inverted = text;
    for (auto& b : inverted) b = static_cast<uint8_t>(~b);
    add("tree/pre.not", inverted, ",,,3,0,1");
#if defined(LUMBRA_TEST_HAVE_QUENZA)
    add("tree/歌.txt", text, ",,,1,5,0");
    add("tree/pre.qz", Bytes{0, 0, 0, 0x10, 'a', 'b', 'c', 0x82}, ",,,1,0,1");
#endif
    const std::string archive = writeToolInputs(list, 1000);
    expectExactRoundTrip(archive);

    // One file edited: only its entry changes, every other record and its bytes stay.
    writeFile(dir / "unpacked/f100.txt", "edited");
    rebuild(dir / "unpacked", "EDIT.pak");
    const auto compared = lumbra({"diff", archive, "unpacked/EDIT.pak"});
    EXPECT_EQ(compared.exitCode, 1);
    EXPECT_EQ(compared.standardOutput.find("changed: "), compared.standardOutput.rfind("changed: "))
        << compared.standardOutput;
    EXPECT_TRUE(contains(compared.standardOutput, "changed: entry 101 \"f100.txt\": decoded size "))
        << compared.standardOutput;
    EXPECT_TRUE(contains(compared.standardOutput, "\n1 entry differs\n")) << compared.standardOutput;
}

TEST_F(UnpackRoundTripTest, TheExamplesComeBackByteForByte) {
    const fs::path examples = fs::path(buildPath(LUMBRA_TEST_EXAMPLES_DIR)).parent_path();  // no trailing separator
    // The examples' own settings, which leave the plug-ins to the program, wherever the copy lies.
    fs::copy(examples, dir / "examples", fs::copy_options::recursive);
    const auto packed = runIn(dir / "examples", kBrimforge,
                              {"-list", "list.txt", "-ini", "brimforge.ini", "-out", "../song.pak"});
    ASSERT_EQ(packed.exitCode, 0) << packed.standardError;
    expectExactRoundTrip("song.pak");

    // Without -o the folder is the archive's name without extension, in the current folder.
    const auto unpacked = lumbra({"unpack", "song.pak"});
    EXPECT_EQ(unpacked.exitCode, 0) << unpacked.standardError;
    EXPECT_EQ(unpacked.standardOutput, "unpacked 5 entries to song\n");
    EXPECT_EQ(readFile(dir / "song/list.txt"), readFile(dir / "unpacked/list.txt"));
}

// Archives the packing tool could have written, made by the test through the packer: names
// that are no file names, times with odd 100 ns units, data from another encoder.
TEST_F(UnpackRoundTripTest, ArchivesOfOtherMakersComeBackByteForByte) {
    const auto entry = [](std::string name, std::string extension, const std::string& contents,
                          uint64_t time) {
        return storeEntry(std::move(name), std::move(extension), bytesOf(contents), time);
    };
    std::vector<PackedEntry> entries{
        entry("../evil", "sh", "1", 133500000001234567), entry("sub/file", "txt", "2", 133500000001234561),
        entry("..\\win", "txt", "3", 133500000000000001), entry("CON", "txt", "4", 128166372000000009),
        entry("..", "", "5", 128166372000000009),           entry("a:b", "txt", "6", 128166372000000009),
        entry("x\ty", "txt", "7", 128166372000000009),      entry("what?", "txt", "8", 128166372000000009),
        entry("dot.", "", "9", 128166372000000009),         entry("list", "txt", "10", 128166372000000009),
        entry("brimforge", "ini", "11", 128166372000000009), entry("\x8B\xC8\x83\x5C", "txt", "12", 128166372000000009),
        entry("a, \"b\"", "t t", "13", 128166372000000009),
        notEntry("inverted", "bin", bytesOf("14"), 128166372000000009),
    };
#if defined(LUMBRA_TEST_HAVE_QUENZA)
    // "aaaa" as Quenza data: a literal, then a match of 3 at offset 1 written with two length
    // bytes (token F0, 03 00), a form no level writes for so short a match.
    PackedEntry foreign = storeEntry("foreign", "qz", Bytes{0, 0, 0, 0x40, 'a', 0xF0, 0x03, 0x00}, 128166372000000009);
    foreign.encodeType = 1;
    foreign.decodedSize = 4;
    entries.push_back(foreign);
#endif
    packArchive(dir / "made.pak", entries);
    expectExactRoundTrip("made.pak");
#if defined(LUMBRA_TEST_HAVE_QUENZA)
    EXPECT_EQ(readFile(dir / "unpacked/foreign.qz.decoded"), bytesOf("aaaa"));
    EXPECT_EQ(readFile(dir / "unpacked/foreign.qz"), foreign.stored);
#endif
    for (const auto& item : fs::directory_iterator(dir.path())) {
        const std::string name = utf8Text(item.path().filename());
        EXPECT_TRUE(name == "made.pak" || name == "unpacked") << name << " is outside the folder";
    }
}

// Every edit gives what brimforge builds from the folder that unpack writes, after the same
// change made in that folder: a list line added, a file replaced, a line removed, a name
// changed.
TEST_F(UnpackRoundTripTest, EditsEqualBrimforgeBuildingTheChangedUnpackedFolder) {
    const Bytes text = bytesOf("The quick brown fox jumps over the lazy dog.\n");
    Bytes repetitive;
    for (int i = 0; i < 300; ++i) repetitive.insert(repetitive.end(), text.begin(), text.end());
    Bytes inverted = randomBytes(3000, 5);
    for (auto& b : inverted) b = static_cast<uint8_t>(~b);
    struct Source {
        std::string path;
        Bytes contents;
        std::string fields;
    };
    std::vector<Source> sources{
        {"readme.txt", text, ",,0,0,0"},
        {"noise.bin", randomBytes(5000, 3), ",,3,0,0"},
        {"empty.dat", {}, ",,0,0,0"},
        {"曲ソ.txt", bytesOf("歌詞"), ",,0,0,0"},
        {"pre.not", inverted, "pre,not,3,0,1"},
    };
#if defined(LUMBRA_TEST_HAVE_QUENZA)
    const std::string strong = "quenza";
    sources.push_back({"fast.txt", repetitive, "fast,txt,1,0,0"});
    sources.push_back({"small.txt", repetitive, "small,txt,1,5,0"});
    sources.push_back({"pre.qz", Bytes{0, 0, 0, 0x10, 'a', 'b', 'c', 0x82}, ",,1,0,1"});
#else
    const std::string strong = "store";
#endif
    std::string list;
    uint64_t time = 128166372000000000;
    for (const auto& source : sources) {
        writeFile(dir.path() / utf8Path(source.path), source.contents);
        setLastWriteTimeOf(dir.path() / utf8Path(source.path), time += 98765432101);
        list += "\"" + source.path + "\"," + source.fields + "\n";
    }
    const std::string archive = writeToolInputs(list, 200);
    Bytes replacement = repetitive;
    replacement.insert(replacement.end(), text.begin(), text.end());
    writeFile(dir / "new.txt", replacement);
    setLastWriteTimeOf(dir / "new.txt", 133500000000000000);
    writeFile(dir / "none.bin", Bytes{});
    setLastWriteTimeOf(dir / "none.bin", 133500000000000001);
    // Without [ExtStore] the settings' built-in lists would choose Fennick for txt.
    writeFile(dir / "settings.ini", "[ExtStore]\ntxt=\n[ExtNot]\nbin=\n");

    using Lines = std::vector<std::string>;
    // The folder's own copy of a file, with the file's time, as a user would put it there.
    const auto put = [&](const fs::path& folder, const std::string& from, const std::string& to) {
        // Removed first: the Windows C++ library refuses to copy over a file even when told to.
        fs::remove(folder / utf8Path(to));
        fs::copy_file(dir / from, folder / utf8Path(to));
        setLastWriteTimeOf(folder / utf8Path(to), lastWriteTimeOf(dir / from));
    };
    const auto lineOf = [](Lines& lines, const std::string& file) {
        return std::ranges::find_if(lines, [&](const std::string& line) { return line.starts_with(file + ","); });
    };
    struct Case {
        const char* what;
        std::vector<std::string> edit;
        std::function<void(const fs::path& folder, Lines& lines)> change;
    };
    // Quenza 0 data, which the type's highest level would not reproduce.
    const std::string replaceLevelsOf = strong == "quenza" ? "fast.txt" : "readme.txt";
    const std::vector<Case> cases{
        {"AddWithTheTypeChosen", {"add", "--type", strong, archive, "new.txt"},
         [&](const fs::path& folder, Lines& lines) {
             put(folder, "new.txt", "new.txt");
             lines.push_back(strong == "quenza" ? "new.txt,new,txt,1,5,0" : "new.txt,new,txt,0,0,0");
         }},
        {"AddWithTheSettingsChoosing", {"add", "--ini", "settings.ini", archive, "none.bin", "new.txt"},
         [&](const fs::path& folder, Lines& lines) {
             put(folder, "none.bin", "none.bin");
             put(folder, "new.txt", "new.txt");
             lines.push_back("none.bin,none,bin,3,0,0");
             lines.push_back("new.txt,new,txt,0,0,0");
         }},
        {"ReplaceAtTheLevelFound", {"replace", archive, replaceLevelsOf, "new.txt"},
         [&](const fs::path& folder, Lines&) { put(folder, "new.txt", replaceLevelsOf); }},
        {"ReplaceNotDataAndAnEmptyEntry", {"replace", archive, "noise.bin", "none.bin"},
         [&](const fs::path& folder, Lines&) { put(folder, "none.bin", "noise.bin"); }},
        {"ReplaceAnEmptyEntry", {"replace", archive, "EMPTY.DAT", "new.txt"},
         [&](const fs::path& folder, Lines&) { put(folder, "new.txt", "empty.dat"); }},
        {"ReplacePreEncodedData", {"replace", archive, "pre.not", "new.txt"},
         [&](const fs::path& folder, Lines&) { put(folder, "new.txt", "pre.not"); }},
        {"Delete", {"delete", archive, "noise.bin", "曲ソ.txt"},
         [&](const fs::path&, Lines& lines) {
             lines.erase(lineOf(lines, "noise.bin"));
             lines.erase(lineOf(lines, "曲ソ.txt"));
         }},
        {"RenameToAJapaneseName", {"rename", archive, "曲ソ.txt", "歌.t"},
         [&](const fs::path&, Lines& lines) { *lineOf(lines, "曲ソ.txt") = "曲ソ.txt,歌,t,0,0,0"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = std::string("unpacked-") + c.what;
        const auto unpacked = lumbra({"unpack", archive, "-o", folder});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.standardError;
        Lines lines;
        const Bytes listBytes = readFile(dir / folder / "list.txt");
        std::istringstream listText(std::string(listBytes.begin(), listBytes.end()));
        for (std::string line; std::getline(listText, line);) lines.push_back(line);
        c.change(dir / folder, lines);
        std::string changed;
        for (const auto& line : lines) changed += line + "\n";
        writeFile(dir / folder / "list.txt", changed);

        std::vector<std::string> arguments = c.edit;
        arguments.insert(arguments.end(), {"-o", folder + ".pak"});
        const Bytes before = readFile(dir / archive);
        const auto edited = lumbra(arguments);
        ASSERT_EQ(edited.exitCode, 0) << edited.standardError;
        EXPECT_EQ(readFile(dir / (folder + ".pak")), rebuild(dir / folder));
        EXPECT_EQ(readFile(dir / archive), before);
    }
}
#endif

}  // namespace
}  // namespace lumbra::test
