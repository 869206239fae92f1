/*
 * Runs one lumbra command from its arguments and gives the exit code. runProgram answers help and
 * version itself, then looks the first argument up in kCommands, parses the rest against that
 * command's own option table and calls its run function. Each run function checks the number of
 * operands, turns options and operands into a request or plain parameters, and leaves the work to
 * the matching command function. Wrong usage is thrown as UsageError, which runProgram turns into
 * a message on err and kExitError. The tables are constants, and nothing is kept between calls.
 */
#include "lumbra/program/program.h"

#include <algorithm>
#include <array>

#include "common/path_parts.h"
#include "common/terminal_text.h"
#include "common/project_version.h"
#include "lumbra/commands/cat_command.h"
#include "lumbra/commands/diff_command.h"
#include "lumbra/commands/edit_commands.h"
#include "lumbra/commands/extract_command.h"
#include "lumbra/commands/list_command.h"
#include "lumbra/commands/plugins_command.h"
#include "lumbra/commands/test_command.h"
#include "lumbra/plugins/plugin_directory.h"
#include "lumbra/program/command_line.h"
#include "lumbra/unpack/unpack_command.h"
#include "platform/text_encoding.h"
#include "platform/utf16.h"

namespace lumbra::cli {
namespace {

// Each option is defined once here and listed in the table of every command that takes it; where a
// command's table lacks it, it is an unknown option. The run functions look options up by
// longName, so the short form matters only to the parser.
constexpr OptionSpec kHelp{"--help", 'h', false};
constexpr OptionSpec kPlugins{"--plugins", 0, true};
constexpr OptionSpec kOutput{"--output", 'o', true};
constexpr OptionSpec kForce{"--force", 'f', false};
constexpr OptionSpec kNoSync{"--no-sync", 0, false};
constexpr OptionSpec kBeside{"--beside", 0, false};
constexpr OptionSpec kSettings{"--ini", 0, true};
constexpr OptionSpec kType{"--type", 0, true};
constexpr OptionSpec kLevel{"--level", 0, true};

// Goes to out when help is asked for and to err when there are no arguments at all. Nothing here
// is derived from kCommands or the option tables, so a change to a command, an option or a default
// has to be made in this text as well. A doubled backslash in the source prints as one.
const char* const kUsage =
    "Usage: lumbra COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  plugins [DIR]\n"
    "      Load the codec plug-ins of DIR and show each one's file name, interface version,\n"
    "      encode pairs and decode types, then the tables of all of them together.\n"
    "  list FILE\n"
    "      One row per entry of the archive FILE: name.ext, encode type, decoded size,\n"
    "      stored size, ratio, CRC-16 and last-write time (local), then the totals.\n"
    "  test [--plugins DIR] FILE...\n"
    "      Check each archive completely (header, length, layout, zero fill, every entry's\n"
    "      CRC-16, the closing CRC-16) and decode every entry; print OK or each fault.\n"
    "  extract [--plugins DIR] [-o DIR | --beside] [-f] [--no-sync] FILE [ENTRY...]\n"
    "      Write the entries named (all when none is) as name.ext files with their stored\n"
    "      last-write times. Names that could leave the folder are refused, and so is an\n"
    "      entry whose name a file system that ignores case takes for an earlier one's\n"
    "      (full-width, Greek and Cyrillic letters too; \"a.txt.\" is \"a.txt\"); ENTRY\n"
    "      names match the same way. An existing file is never replaced unless -f is given.\n"
    "  cat [--plugins DIR] FILE ENTRY...\n"
    "      Write the decoded bytes of the entries named to standard output, in the order\n"
    "      given; ENTRY names match as extract's do. Nothing is written when a name matches\n"
    "      no entry; an entry whose data is damaged is left out whole (exit code 1).\n"
    "  unpack [--plugins DIR] [-o DIR] [-f] [--no-sync] FILE\n"
    "      Turn the archive into a folder (default: FILE's name without extension, here)\n"
    "      that `brimforge -list list.txt -ini brimforge.ini -out NEW.pak`, run inside it,\n"
    "      packs into the same bytes: every entry as a file with its time, list.txt and\n"
    "      brimforge.ini. A damaged archive is not unpacked. What cannot come back exactly\n"
    "      is said per entry (exit code 1). DIR must be new or empty unless -f is given.\n"
    "  diff FILE_A FILE_B\n"
    "      Compare two archives entry by entry, matched by name: removed, added and\n"
    "      changed entries (position, type, sizes, CRC, time, stored bytes). Exit code 0\n"
    "      when they are identical, 1 when they differ.\n"
    "  add [--plugins DIR] [-o NEW] [--ini FILE] [--type T] [--level L] FILE FILE...\n"
    "      Append one entry per FILE, named by the packing tool's 21+3 rule; type and\n"
    "      level from the options, else the extension lists of --ini FILE, else Store.\n"
    "  replace [--plugins DIR] [-o NEW] [--type T] [--level L] FILE ENTRY NEWFILE\n"
    "      Give ENTRY the contents and time of NEWFILE in its place, name and type, at\n"
    "      the level that reproduces its present data (else the type's highest).\n"
    "  delete [--plugins DIR] [-o NEW] FILE ENTRY...\n"
    "      Remove the entries named.\n"
    "  rename [--plugins DIR] [-o NEW] FILE ENTRY NEWNAME.EXT\n"
    "      Give ENTRY a new name and extension.\n"
    "      The edits copy every other entry byte for byte; a damaged archive, a missing\n"
    "      ENTRY, an unreadable NEWFILE or a name that does not fit or is taken is refused\n"
    "      (exit code 1) before anything is written; FILE (or NEW) is replaced only by a\n"
    "      complete archive.\n"
    "\n"
    "Options:\n"
    "  --plugins DIR     the plug-in folder (default: LumbraManagerPlugin/ beside the\n"
    "                    program, else the installed one, never the current folder;\n"
    "                    `plugins` takes it as DIR)\n"
    "  -o, --output DIR  where extract and unpack write (made if missing; extract's default:\n"
    "                    the current folder); for the edits, the new archive (default: ARCHIVE)\n"
    "  --beside          extract into a folder beside FILE named after it (\"x/a.pak\"\n"
    "                    into \"x/a\"), whatever the current folder\n"
    "  --ini FILE        add: the packing tool's settings file that chooses type and level\n"
    "  --type T          add, replace: encode type (0-255, or store, quenza, fennick, not)\n"
    "  --level L         add, replace: level 0-5 (with --type alone: the type's highest)\n"
    "  -f, --force       let extract and unpack replace existing files\n"
    "  --no-sync         extract and unpack do not wait for the disk: files still appear\n"
    "                    only complete, but a power failure may empty the newest (as tar)\n"
    "  -h, --help        show this text\n"
    "  --version         show the version (lumbra --version)\n"
    "\n"
    "test, extract, cat, unpack and the edits need at least one plug-in: a folder without\n"
    "any is a usage error.\n"
    "Entry names are read in the archive code page: on Windows the system's ANSI code\n"
    "page; elsewhere CP932 unless LUMBRA_CODEPAGE names another (any iconv name).\n"
    "Names and paths are printed escaped, so that none can act on the terminal: \\xHH is\n"
    "the byte HH (a control character, a byte that is no text in its encoding, or \\x5c\n"
    "for a backslash that would read as an escape), \\uHHHH the character U+HHHH (a C1\n"
    "control or a bidirectional formatting character). All else is shown as it is,\n"
    "backslashes too: a name holding ESC [ 2 J is shown as \\x1b[2J. Files keep their\n"
    "true names.\n"
    "\n"
    "extract and unpack keep their temporary files in a staging folder of the run inside\n"
    "DIR, .lumbra-partial-<16 hex digits>, holding its lock file and NAME.<16 hex\n"
    "digits>.<n>.tmp files; the next extract or unpack into DIR removes what a killed run\n"
    "left there. The edits write FILE.<16 hex digits>.<n>.tmp beside FILE, which a kill\n"
    "during the save may leave and no later run removes.\n"
    "SIGINT (Ctrl+C), SIGTERM and SIGHUP stop extract, unpack and the edits at the next\n"
    "entry: named files stay, temporaries go, a line says how far it got.\n"
    "\n"
    "Exit codes: 0 sound, 1 faults found (plugins: nothing could be loaded; unpack: not\n"
    "everything comes back exactly; diff: the archives differ; the edits: refused), 2 usage\n"
    "or input/output error, 128 and the signal's number when a stop signal ended a writer\n"
    "(130 for SIGINT).\n";

// One row of kCommands. The name is compared exactly with the first argument. options only views a
// table and does not own it, so the table must outlive the row, as the constants at namespace
// scope do. run receives arguments already parsed against that table, but with the number of
// operands still unchecked: that is its first task.
struct Command {
    std::string_view name;
    std::span<const OptionSpec> options;
    ExitCode (*run)(const ParsedArguments& arguments, std::ostream& out, std::ostream& err);
};

// The value of --plugins, else the program's own folder. A command that calls this needs kPlugins
// in its option table; without it the parser refuses the option and only the default can come out.
std::string pluginDirectoryOf(const ParsedArguments& arguments) {
    return arguments.value(kPlugins.longName).value_or(defaultPluginDirectory());
}

// The folder is an operand here and not the value of an option, so "plugins --plugins DIR" is
// refused as an unknown option.
constexpr std::array kPluginsOptions{kHelp};
ExitCode runPlugins(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.operands.size() > 1) throw UsageError("plugins takes at most one folder");
    // front() must not be called on an empty vector, so the operands are tested first; the default
    // is looked up only when no folder was given.
    const std::string directory =
        arguments.operands.empty() ? defaultPluginDirectory() : arguments.operands.front();
    return runPluginsCommand(directory, out, err);
}

// Without kPlugins in the table, list has no plug-in folder to choose, and only the archive's path
// is handed on.
constexpr std::array kListOptions{kHelp};
ExitCode runList(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.operands.size() != 1) throw UsageError("list takes one archive");
    return runListCommand(arguments.operands.front(), out, err);
}

constexpr std::array kTestOptions{kHelp, kPlugins};
ExitCode runTest(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // All operands are archives, so there is no upper limit and the vector is passed on whole.
    if (arguments.operands.empty()) throw UsageError("test needs at least one archive");
    return runTestCommand(arguments.operands, pluginDirectoryOf(arguments), out, err);
}

// The folder named after the archive, beside it: what a file manager's "extract here" makes.
std::string folderBesideArchive(const std::string& archivePath) {
    // folderOf and stemOf work on UTF-16, hence the conversion there and back. Their results are
    // joined with nothing between them, so the folder part has to bring its own separator:
    // "x/a.pak" gives "x/" and "a", together "x/a".
    const std::u16string path = platform::utf8ToUtf16(archivePath);
    return platform::utf16ToUtf8(std::u16string(folderOf(path)) + std::u16string(stemOf(path)));
}

constexpr std::array kExtractOptions{kHelp, kPlugins, kOutput, kBeside, kForce, kNoSync};
ExitCode runExtract(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // One operand is enough: the first is the archive, and the rest, possibly none, are entry
    // names. An empty list of names stands for all entries.
    if (arguments.operands.empty()) throw UsageError("extract needs an archive");
    ExtractRequest request;
    request.archivePath = arguments.operands.front();
    request.entryNames.assign(arguments.operands.begin() + 1, arguments.operands.end());
    // With "." as the default, an empty string can only come from an --output that was given an
    // empty value, so the next check refuses just that.
    request.outputDirectory = arguments.value(kOutput.longName).value_or(".");
    if (request.outputDirectory.empty()) throw UsageError("the output folder is empty");
    if (arguments.has(kBeside.longName)) {
        // The option itself is asked for, not outputDirectory, which is "." both by default and
        // after "-o .". Even "-o . --beside" is therefore refused as a contradiction.
        if (arguments.value(kOutput.longName)) throw UsageError("give either --output or --beside");
        request.outputDirectory = folderBesideArchive(request.archivePath);
    }
    request.overwrite = arguments.has(kForce.longName);
    // The option is negative and the field positive: waiting for the disk is the default, and
    // --no-sync turns it off.
    request.sync = !arguments.has(kNoSync.longName);
    request.pluginDirectory = pluginDirectoryOf(arguments);
    return runExtractCommand(request, out, err);
}

constexpr std::array kCatOptions{kHelp, kPlugins};
ExitCode runCat(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // Unlike extract, cat has no "all entries" form, so a lone archive is a usage error.
    if (arguments.operands.size() < 2) throw UsageError("cat needs an archive and at least one entry");
    CatRequest request;
    request.archivePath = arguments.operands.front();
    request.entryNames.assign(arguments.operands.begin() + 1, arguments.operands.end());
    request.pluginDirectory = pluginDirectoryOf(arguments);
    return runCatCommand(request, out, err);
}

constexpr std::array kUnpackOptions{kHelp, kPlugins, kOutput, kForce, kNoSync};
ExitCode runUnpack(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.operands.size() != 1) throw UsageError("unpack takes one archive");
    UnpackRequest request;
    request.archivePath = arguments.operands.front();
    // Empty stands for "no folder given" and leaves the choice of the default, named after the
    // archive, to the unpack command. An explicit empty value would look the same in the request,
    // so the check below asks whether the option was present and refuses it.
    request.outputDirectory = arguments.value(kOutput.longName).value_or("");
    if (arguments.value(kOutput.longName) && request.outputDirectory.empty()) {
        throw UsageError("the output folder is empty");
    }
    request.force = arguments.has(kForce.longName);
    request.sync = !arguments.has(kNoSync.longName);
    request.pluginDirectory = pluginDirectoryOf(arguments);
    return runUnpackCommand(request, out, err);
}

constexpr std::array kDiffOptions{kHelp};
ExitCode runDiff(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // Exactly two, since both are read by index below and operator[] checks no bounds.
    if (arguments.operands.size() != 2) throw UsageError("diff takes two archives");
    return runDiffCommand(arguments.operands[0], arguments.operands[1], out, err);
}

// The archive operand and where its edit goes; at least `operands` operands.
EditRequest editRequestOf(const ParsedArguments& arguments, const char* command, size_t operands) {
    // The count includes the archive: 2 for add and delete, which take one or more further
    // operands, and 3 for replace and rename. Those two insist on exactly three before they call
    // this, so here the test matters to add and delete.
    if (arguments.operands.size() < operands) {
        throw UsageError(std::string(command) + " needs an archive and " +
                         (operands == 2 ? "at least one more operand" : "two more operands"));
    }
    EditRequest request;
    request.archivePath = arguments.operands.front();
    // Without --output the edit goes back to the archive's own path. The check after it therefore
    // also catches an empty archive operand: with no --output, "" becomes the output path too.
    request.outputPath = arguments.value(kOutput.longName).value_or(request.archivePath);
    if (request.outputPath.empty()) throw UsageError("the output file is empty");
    request.pluginDirectory = pluginDirectoryOf(arguments);
    return request;
}

// Both options are passed on as optionals, so that a missing one stays distinct from an empty one.
// Used by add and replace, the commands whose tables list kType and kLevel.
EncodingChoice encodingChoiceOf(const ParsedArguments& arguments) {
    return parseEncodingChoice(arguments.value(kType.longName), arguments.value(kLevel.longName));
}

constexpr std::array kAddOptions{kHelp, kPlugins, kOutput, kSettings, kType, kLevel};
ExitCode runAdd(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // This has to come before the operands are split: it throws for fewer than two, so the range
    // that starts after the archive holds at least one file.
    const EditRequest request = editRequestOf(arguments, "add", 2);
    const std::vector<std::string> files(arguments.operands.begin() + 1, arguments.operands.end());
    return runAddCommand(request, files, arguments.value(kSettings.longName),
                         encodingChoiceOf(arguments), out, err);
}

constexpr std::array kReplaceOptions{kHelp, kPlugins, kOutput, kType, kLevel};
ExitCode runReplace(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // An exact count, where editRequestOf asks only for a minimum: a fourth operand would
    // otherwise be ignored without a word.
    if (arguments.operands.size() != 3) throw UsageError("replace takes an archive, an entry and a file");
    return runReplaceCommand(editRequestOf(arguments, "replace", 3), arguments.operands[1],
                             arguments.operands[2], encodingChoiceOf(arguments), out, err);
}

constexpr std::array kDeleteOptions{kHelp, kPlugins, kOutput};
ExitCode runDelete(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // As in add, the minimum of two is checked first, so there is at least one name to delete.
    const EditRequest request = editRequestOf(arguments, "delete", 2);
    const std::vector<std::string> names(arguments.operands.begin() + 1, arguments.operands.end());
    return runDeleteCommand(request, names, out, err);
}

constexpr std::array kRenameOptions{kHelp, kPlugins, kOutput};
ExitCode runRename(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    // The order is fixed: operand 1 is the present name and operand 2 the new one.
    if (arguments.operands.size() != 3) throw UsageError("rename takes an archive, an entry and a new name");
    return runRenameCommand(editRequestOf(arguments, "rename", 3), arguments.operands[1],
                            arguments.operands[2], out, err);
}

// The one place that ties a name to its options and function. A new command needs a row here, its
// own option table and its text in kUsage. Every table includes kHelp, which lets runProgram
// answer --help after any command name.
constexpr std::array kCommands{
    Command{"plugins", kPluginsOptions, runPlugins},
    Command{"list", kListOptions, runList},
    Command{"test", kTestOptions, runTest},
    Command{"extract", kExtractOptions, runExtract},
    Command{"cat", kCatOptions, runCat},
    Command{"unpack", kUnpackOptions, runUnpack},
    Command{"diff", kDiffOptions, runDiff},
    Command{"add", kAddOptions, runAdd},
    Command{"replace", kReplaceOptions, runReplace},
    Command{"delete", kDeleteOptions, runDelete},
    Command{"rename", kRenameOptions, runRename},
};

}  // namespace

// Looks only at the first argument, as runProgram does to pick the command. main asks before
// runProgram writes anything, because the output mode has to be set by then. The answer is also
// true for "cat --help", whose text then goes out in binary mode. The empty test must come first,
// as front() needs an element.
bool writesBinaryOutput(std::span<const std::string> arguments) {
    return !arguments.empty() && arguments.front() == "cat";
}

ExitCode runProgram(std::span<const std::string> arguments, std::ostream& out,
                    std::ostream& err) {
    // No arguments counts as a usage error, so the text goes to err and the code is 2; asking for
    // help gives the same text on out with code 0.
    if (arguments.empty()) {
        err << kUsage;
        return kExitError;
    }
    const std::string& name = arguments.front();
    if (name == "--help" || name == "-h" || name == "help") {
        out << kUsage;
        return kExitSound;
    }
    // Recognised only when it stands alone. "--version x" falls through to the lookup and ends as
    // an unknown command.
    if (name == "--version" && arguments.size() == 1) {
        out << "lumbra " << projectVersion() << '\n';
        return kExitSound;
    }
    const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const Command& c) { return c.name == name; });
    try {
        // Thrown inside the try so that the handler below reports it like any other usage error.
        // It also has to precede the next line, which reads through command.
        if (command == kCommands.end()) throw UsageError("unknown command " + name);
        // subspan(1) drops the command name, leaving its options and operands.
        const ParsedArguments parsed = parseArguments(arguments.subspan(1), command->options);
        // Tested before the run function counts operands, so "extract --help" works without an
        // archive. An unknown option beside it still fails, since parsing comes first.
        if (parsed.has(kHelp.longName)) {
            out << kUsage;
            return kExitSound;
        }
        // Checked once for every command, after help, so that a wrong setting cannot keep the user
        // from reading the usage text that explains it.
        if (const auto codePage = platform::unknownArchiveCodePage()) {
            throw UsageError("LUMBRA_CODEPAGE names \"" + *codePage +
                             "\", which is not an encoding this system knows (any iconv name: "
                             "CP932, UTF-8, ...)");
        }
        return command->run(parsed, out, err);
    } catch (const UsageError& error) {
        // What is thrown quotes arguments, paths and names as they came.
        err << "lumbra: " << terminalText(error.what()) << "\n(lumbra --help shows the usage)\n";
        // UsageError derives from std::runtime_error, so its handler has to stand before the one
        // for std::exception; in the other order the hint about --help would never be printed.
        return kExitError;
    } catch (const std::exception& error) {
        // Other failures, such as a program folder the system does not tell, get no hint about the
        // usage but the same exit code, 2.
        err << "lumbra: " << terminalText(error.what()) << '\n';
        return kExitError;
    }
}

}  // namespace lumbra::cli
