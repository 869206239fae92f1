// The names that a shared library exports, read from its file.
#pragma once

#include <set>
#include <string>

namespace lumbra::test {

// Every exported function or object by name (ELF: defined dynamic symbols, less those the
// toolchain always adds; PE: the export table's name list). Throws when the file cannot be
// read as such a library.
std::set<std::string> exportedNames(const std::string& libraryPath);

}  // namespace lumbra::test
