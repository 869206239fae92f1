/*
 * Passes the arguments, without the program's name, and the standard streams to runProgram, whose
 * result becomes the process's exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "lumbra/program.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return lumbra::cli::runProgram(arguments, std::cout, std::cerr);
}
