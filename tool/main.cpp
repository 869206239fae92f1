// brimforge: packs files into a Lumbra archive. This build has the command-line mode only.
#include "platform/process.h"
#include "tool/ProgramStart.h"

int main(int argc, char** argv) {
    namespace platform = lumbra::platform;
    return brimforge::RunProgram(platform::programArguments(argc, argv), platform::programPath(),
                                 brimforge::MainWindowRunner());
}
