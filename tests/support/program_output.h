// What a program started by a test printed, in the form the tests compare: Windows programs end
// their printed lines with CR LF, which the expectations, written once for every system, do not.
#pragma once

#include <string>

#include "platform/child_process.h"

namespace lumbra::test {

inline void dropCarriageReturnsOfLineEnds([[maybe_unused]] platform::ChildProcessResult& result) {
#ifdef _WIN32
    for (std::string* text : {&result.standardOutput, &result.standardError}) {
        for (size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at)) {
            text->erase(at, 1);
        }
    }
#endif
}

}  // namespace lumbra::test
