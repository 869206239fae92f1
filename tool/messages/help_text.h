// What `brimforge --help` and `brimforge --version` print on standard output. Unlike the
// tool's messages these are English: they are the command line's manual, and the man page
// says the same (a test keeps the two in step).
#pragma once

#include <string>
#include <string_view>

namespace brimforge::text {

// programFileName: the running program's file name without its folder.
std::u16string helpText(std::u16string_view programFileName);

// "brimforge 1.0.0" and a line end.
std::u16string versionText();

}  // namespace brimforge::text
