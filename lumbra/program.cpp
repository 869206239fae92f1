/*
 * Runs one lumbra command from its arguments and turns each outcome into an exit code. runProgram
 * looks the first argument up in kCommands, parses the rest against that command's options and
 * calls its run function. Usage mistakes and other standard exceptions thrown on the way are
 * caught there and reported on err, so a command can simply throw.
 */
#include "lumbra/program.h"

#include <algorithm>
#include <array>

#include "lumbra/command_line.h"
#include "lumbra/plugins_command.h"

namespace lumbra::cli {
namespace {

// Relative, so it is resolved against the current folder. The usage text spells the same default
// out and must change with it.
constexpr const char* kDefaultPluginDirectory = "LumbraManagerPlugin/";

constexpr OptionSpec kHelp{"--help", 'h', false};

const char* const kUsage =
    "Usage: lumbra COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  plugins [DIR]   load the codec plug-ins of DIR (default: LumbraManagerPlugin/) and show\n"
    "                  each one's file name, interface version, encode pairs and decode types,\n"
    "                  then the tables of all of them together\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this text\n"
    "\n"
    "Exit codes: 0 success, 1 faults found (plugins: nothing could be loaded), 2 usage or\n"
    "input/output error.\n";

// options is a view, so the array behind it must outlive the command; kPluginsOptions has static
// storage for that.
struct Command {
    std::string_view name;
    std::span<const OptionSpec> options;
    ExitCode (*run)(const ParsedArguments& arguments, std::ostream& out, std::ostream& err);
};

constexpr std::array kPluginsOptions{kHelp};

ExitCode runPlugins(const ParsedArguments& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.operands.size() > 1) throw UsageError("plugins takes at most one folder");
    const std::string directory =
        arguments.operands.empty() ? kDefaultPluginDirectory : arguments.operands.front();
    return runPluginsCommand(directory, out, err);
}

// The table that runProgram searches; a command missing here is reported as unknown. The usage
// text is kept separately.
constexpr std::array kCommands{
    Command{"plugins", kPluginsOptions, runPlugins},
};

}  // namespace

ExitCode runProgram(std::span<const std::string> arguments, std::ostream& out,
                    std::ostream& err) {
    // A missing command is an error, so the usage goes to err; when help is asked for, the same
    // text goes to out with success.
    if (arguments.empty()) {
        err << kUsage;
        return kExitError;
    }
    const std::string& name = arguments.front();
    if (name == "--help" || name == "-h" || name == "help") {
        out << kUsage;
        return kExitSound;
    }
    const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const Command& c) { return c.name == name; });
    try {
        // Thrown inside the try block so that it is reported like other usage mistakes, and before
        // command is dereferenced.
        if (command == kCommands.end()) throw UsageError("unknown command " + name);
        const ParsedArguments parsed = parseArguments(arguments.subspan(1), command->options);
        // Help wins over the command's own checks: "plugins a b --help" shows the usage although
        // two folders are too many. An unknown option still fails first, in parseArguments.
        if (parsed.has(kHelp.longName)) {
            out << kUsage;
            return kExitSound;
        }
        return command->run(parsed, out, err);
    } catch (const UsageError& error) {
        err << "lumbra: " << error.what() << "\n(lumbra --help shows the usage)\n";
        return kExitError;
    } catch (const std::exception& error) {
        err << "lumbra: " << error.what() << '\n';
        return kExitError;
    }
}

}  // namespace lumbra::cli
