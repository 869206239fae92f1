/*
 * Judges a crash state against the folder before the run and the folder after it, and words each
 * breach. broken looks at the names the state holds, then at earlier names it lacks and, at a
 * successful exit, at what the run left; isFolderLeft asks only whether the state equals the final
 * folder. Both rely on holds for each comparison and pass over temporary names.
 */
#include "tests/power_failure/model/promises.h"

#include <algorithm>

namespace lumbra::power_failure {
namespace {

using Entry = CrashState::Entry;

const Entry* find(const CrashState& state, const std::string& path) {
    const auto entry = state.entries.find(path);
    return entry == state.entries.end() ? nullptr : &entry->second;
}

// Whether what a state holds at a name is expected there: the same kind, the same bytes, and
// the time where the expected file has one.
bool holds(const Entry& held, const Entry* expected) {
    // A null expected means no such name is expected, which lets callers pass the result of find
    // unchecked.
    if (expected == nullptr || held.folder != expected->folder) return false;
    if (held.folder) return true;
    if (!sameContents(held.file, expected->file)) return false;
    // An expected time is compared as an optional, so a held file without a time fails against one
    // that has it.
    return !expected->file.lastWriteTime || held.file.lastWriteTime == expected->file.lastWriteTime;
}

std::string whatItHolds(const Entry& held) {
    if (held.folder) return "a folder";
    std::string text = std::to_string(held.file.size) + " bytes";
    if (holdsLostBytes(held.file)) text += ", some of them bytes whose writing did not reach the disk";
    return text;
}

}  // namespace

PromiseCheck::PromiseCheck(const Promise& promise, const CrashState& before, const CrashState& after)
    : promise_(promise), before_(before), after_(after) {
    // Compiled once here, as each check tries them on many paths; a malformed pattern throws
    // std::regex_error from the constructor.
    for (const std::string& pattern : promise.temporaries) temporaries_.emplace_back(pattern);
}

bool PromiseCheck::isTemporary(const std::string& path) const {
    // Looks up and inserts in one step. The second value is true only for a path new to the cache,
    // so the patterns run once per path however many states are checked.
    const auto [verdict, unknown] = temporary_.try_emplace(path, false);
    if (unknown) {
        // regex_match must cover the whole relative path: the pattern x.tmp does not match
        // a/x.tmp.
        verdict->second = std::ranges::any_of(temporaries_, [&](const std::regex& pattern) { return std::regex_match(path, pattern); });
    }
    return verdict->second;
}

std::vector<std::string> PromiseCheck::broken(const CrashState& state, bool atExit) const {
    std::vector<std::string> broken;
    for (const auto& [path, held] : state.entries) {
        if (isTemporary(path)) continue;
        const Entry* was = find(before_, path);
        const Entry* will = find(after_, path);
        switch (promise_.kind) {
            case Promise::Kind::replacesArchive:
                // Only the target may hold either version. Any other name must hold what it held
                // before, so a new one fails because was is null.
                if (path == promise_.target ? !holds(held, was) && !holds(held, will) : !holds(held, was)) {
                    broken.push_back(path + " holds " + whatItHolds(held) + (path == promise_.target
                        ? ": neither the archive it held nor the new one"
                        : (was ? ", not what it held before" : ", a name neither the archive, a file that was there nor a temporary")));
                }
                break;
            case Promise::Kind::namesCompleteFiles:
                // Either complete version will do at any name; a file with a lost block inside its
                // size matches neither.
                if (!holds(held, was) && !holds(held, will)) {
                    broken.push_back(path + " holds " + whatItHolds(held) +
                                     (was || will ? ": neither what it held before nor the run's complete file"
                                                  : ", a name the run neither found nor leaves"));
                }
                break;
            case Promise::Kind::namesNothingElse:
                // Contents count only for a name that the run leaves as it found it. A file that
                // the run creates, rewrites or removes may hold anything here, even lost bytes.
                if (!was && !will) {
                    broken.push_back(path + " holds " + whatItHolds(held) + ", a name the run neither found nor leaves");
                } else if (was && will && holds(*will, was) && !holds(held, was)) {
                    broken.push_back(path + ", which the run leaves as it was, holds " + whatItHolds(held));
                }
                break;
        }
    }
    // The loop above sees only names present in the state, so vanished ones are sought from the
    // earlier folder.
    for (const auto& [path, was] : before_.entries) {
        if (isTemporary(path) || state.entries.contains(path)) continue;
        const Entry* will = find(after_, path);
        // A file the run deletes has no entry in after_, so its absence breaks only
        // replacesArchive, which keeps every earlier name.
        const bool mustStay = promise_.kind == Promise::Kind::replacesArchive ||
                              (promise_.kind == Promise::Kind::namesCompleteFiles && will) ||
                              (promise_.kind == Promise::Kind::namesNothingElse && will && holds(*will, &was));
        if (mustStay) broken.push_back(path + ", which was there before the run and stays after it, is gone");
    }
    if (atExit && promise_.durableOnSuccess) {
        for (const auto& [path, will] : after_.entries) {
            // Stricter than the checks above: at this point the earlier contents no longer do, and
            // a missing name counts as well.
            const Entry* held = find(state, path);
            if (!isTemporary(path) && (held == nullptr || !holds(*held, &will))) {
                broken.push_back(path + " is not yet on disk as the run left it, although the run has ended with 0");
            }
        }
    }
    return broken;
}

bool PromiseCheck::isFolderLeft(const CrashState& state) const {
    // One direction only: each lasting name of a must be in b with what b expects. Calling it both
    // ways also catches names, or last-write times, that only one side has.
    const auto sameAs = [&](const CrashState& a, const CrashState& b) {
        return std::ranges::all_of(a.entries, [&](const auto& item) {
            return isTemporary(item.first) || holds(item.second, find(b, item.first));
        });
    };
    return sameAs(state, after_) && sameAs(after_, state);
}

}  // namespace lumbra::power_failure
