/*
 * Converts the program's arguments to UTF-8, switches standard output to binary if the command
 * needs it, before anything is written, and returns runProgram's result as the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "lumbra/program/program.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/utf16.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (const auto& argument : lumbra::platform::programArguments(argc, argv)) {
        arguments.push_back(lumbra::platform::utf16ToUtf8(argument));
    }
    if (lumbra::cli::writesBinaryOutput(arguments)) lumbra::platform::setStandardOutputBinary();
    return lumbra::cli::runProgram(arguments, std::cout, std::cerr);
}
