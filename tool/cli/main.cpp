// brimforge: packs files into a Lumbra archive, from its window or from a list file named on
// the command line. Which window it has, if any, and how it shows its messages are chosen when
// the program is linked.
#include "platform/dynamic_library.h"
#include "platform/process.h"
#include "platform/standard_stream.h"
#include "tool/cli/main_window_launcher.h"
#include "tool/cli/program_start.h"
#include "tool/messages/startup_messages.h"

int main(int argc, char** argv) {
    namespace platform = lumbra::platform;
    platform::keepCurrentFolderOutOfLibrarySearch();
    const platform::ConsoleRouting console;
    const brimforge::ScopedMessageBackend messages(brimforge::StartupMessageBackend());
    return brimforge::RunProgram(platform::programArguments(argc, argv), platform::programPath(),
                                 brimforge::MainWindowLauncher());
}
