// The program that the child-process tests start. Its first argument says what to do:
//   echo ARG...  prints the arguments as it received them, joined by "|", on standard output,
//                the variable LUMBRA_CHILD_VALUE (or "(unset)") on standard error; exit code 7
//   folder       prints the name of its working folder
//   wait         sleeps longer than any test waits
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/utf16.h"

namespace {

void print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

int main(int argc, char** argv) {
    namespace platform = lumbra::platform;
    const std::vector<std::u16string> arguments = platform::programArguments(argc, argv);
    const std::u16string mode = arguments.empty() ? u"" : arguments[0];
    if (mode == u"echo") {
        std::string joined;
        for (size_t i = 1; i < arguments.size(); ++i) {
            if (i > 1) joined += '|';
            joined += platform::utf16ToUtf8(arguments[i]);
        }
        print(stdout, joined);
        const char* value = std::getenv("LUMBRA_CHILD_VALUE");
        print(stderr, value != nullptr ? value : "(unset)");
        return 7;
    }
    if (mode == u"folder") {
        const std::u8string name = std::filesystem::current_path().filename().u8string();
        print(stdout, std::string(name.begin(), name.end()));
        return 0;
    }
    if (mode == u"wait") {
        std::this_thread::sleep_for(std::chrono::minutes(5));
        return 0;
    }
    return 2;
}
