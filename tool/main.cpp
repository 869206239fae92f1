// brimforge: packs files into a Lumbra archive, from its window or from a list file named on
// the command line. Which window it has, if any, and how it shows its messages are chosen when
// the program is linked.
#include "platform/process.h"
#include "tool/MainWindowLauncher.h"
#include "tool/ProgramStart.h"
#include "tool/StartupMessages.h"

int main(int argc, char** argv) {
    namespace platform = lumbra::platform;
    const brimforge::ScopedMessageBackend messages(brimforge::StartupMessageBackend());
    return brimforge::RunProgram(platform::programArguments(argc, argv), platform::programPath(),
                                 brimforge::MainWindowLauncher());
}
