// What a writer promises of its folder after a power failure, checked in one crash state.
#pragma once

#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/power_failure/model/crash_model.h"

namespace lumbra::power_failure {

struct Promise {
    enum class Kind {
        // The target holds the archive it held before or the complete new one; every other
        // name is one the folder had, unchanged, or a temporary.
        replacesArchive,
        // Every name holds what it held before, or the run's file for it, complete (with the
        // time the run gave it); the only other names are temporaries.
        namesCompleteFiles,
        // The only names are those the folder had, those the run leaves, and temporaries; a
        // file the run leaves as it was holds what it held. What the run writes is not promised.
        namesNothingElse,
    };
    Kind kind = Kind::namesCompleteFiles;
    std::string target;  // replacesArchive: its path relative to the folder
    // Paths relative to the folder (ECMAScript, matched whole) that may hold anything.
    std::vector<std::string> temporaries;
    // Whether a run that ended with 0 leaves nothing a power failure can take: every state of
    // its last crash point is the folder as the run left it, temporaries aside.
    bool durableOnSuccess = false;
};

class PromiseCheck {
public:
    // before: the folder as the run found it; after: as it left it.
    PromiseCheck(const Promise& promise, const CrashState& before, const CrashState& after);

    // How the state breaks the promise, one line each; empty when it keeps it. atExit: the
    // state follows the last call of a run that ended with 0.
    std::vector<std::string> broken(const CrashState& state, bool atExit) const;

    // Whether the state is the folder the run left, temporaries aside.
    bool isFolderLeft(const CrashState& state) const;

private:
    bool isTemporary(const std::string& path) const;

    const Promise& promise_;
    const CrashState& before_;
    const CrashState& after_;
    std::vector<std::regex> temporaries_;
    mutable std::unordered_map<std::string, bool> temporary_;  // the patterns' verdicts so far: they are slow
};

}  // namespace lumbra::power_failure
