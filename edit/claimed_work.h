// Work split into numbered pieces, done on a few threads at once: each thread claims the next
// piece in order until none is left or one has failed. Every piece before a failed one has
// been claimed (and done), so a caller that reports the first failure in order reports the same
// one whatever the number of threads.
#pragma once

#include <cstddef>
#include <functional>

namespace lumbra::edit {

// The threads for a count asked for: 0 means one per processor the program may use.
unsigned threadsFor(unsigned wanted);

// Runs piece(i) for i from 0 below count on up to `threads` threads (0: one per core), the
// calling one among them; a thread that cannot be started leaves its share to those that did.
// piece returns false for a failure, after which no further piece is claimed; it must not throw. onCallingThread,
// when given, runs on the calling thread after each piece it has done (progress is drawn there).
// Returns when every claimed piece is done: true when none failed.
bool doClaimedWork(size_t count, unsigned threads, const std::function<bool(size_t)>& piece,
                   const std::function<void()>& onCallingThread = {});

}  // namespace lumbra::edit
