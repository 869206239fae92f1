/*
 * Runs nm on the library and collects the symbol names it prints, one per line, leaving out those
 * the toolchain adds itself.
 */
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "tests/support/exported_names.h"

namespace lumbra::test {

std::set<std::string> exportedNames(const std::string& libraryPath) {
    // The quotes keep a path with spaces together as one shell argument.
    const std::string command = "nm -D --defined-only --format=just-symbols '" + libraryPath + "'";
    // pclose, not fclose, must end a popen stream; it also waits for the command.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run nm");
    std::set<std::string> names;
    char line[512];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        // Symbols that the toolchain always defines in a shared object.
        if (name == "_init" || name == "_fini" || name == "_edata" || name == "_end" ||
            name == "__bss_start") {
            continue;
        }
        // The set sorts the names, so the order of nm's output does not matter.
        names.insert(name);
    }
    return names;
}

}  // namespace lumbra::test
