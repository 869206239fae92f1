#include <iostream>
#include <string>
#include <vector>

#include "lumbra/program/program.h"
#include "platform/console.h"
#include "platform/dynamic_library.h"
#include "platform/process.h"
#include "platform/standard_stream.h"

namespace {

// Started from a file manager ("Extract here"), the program's console window would close with
// the reason for a failure still in it; it stays until the user has read it.
void holdConsoleAfterFailure(lumbra::cli::ExitCode code) {
    namespace platform = lumbra::platform;
    if (code == lumbra::cli::kExitSound || !platform::consoleClosesWithProgram()) return;
    std::cerr << "Press Enter to close this window." << std::flush;
    platform::readStandardInputLine();
}

}  // namespace

int main(int argc, char** argv) {
    lumbra::platform::keepCurrentFolderOutOfLibrarySearch();
    const lumbra::platform::ConsoleRouting console;
    const std::vector<std::string> arguments = lumbra::platform::programArgumentsUtf8(argc, argv);
    if (lumbra::cli::writesBinaryOutput(arguments)) lumbra::platform::setStandardOutputBinary();
    const lumbra::cli::ExitCode code = lumbra::cli::runProgram(arguments, std::cout, std::cerr);
    holdConsoleAfterFailure(code);
    return code;
}
