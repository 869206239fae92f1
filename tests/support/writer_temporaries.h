// The names of the temporaries that the writers document, as regular expressions (ECMAScript,
// one path component each), for the checks of what a writer leaves behind: the kill harness and
// the power-failure check. Written out here, not taken from the code under test.
#pragma once

namespace lumbra::test {

// A file written under a temporary name before it is renamed into place:
// NAME.<16 hex digits>.<n>.tmp, the pattern of ReplacingFile's names.
inline constexpr char kTemporaryFileName[] = R"([^/]+\.[0-9a-f]{16}\.[0-9]+\.tmp)";

// The staging folder that extract and unpack keep in the output folder while they run, holding
// its lock (kStagingLockName) and the run's temporary files.
inline constexpr char kStagingFolderName[] = R"(\.lumbra-partial-[0-9a-f]{16})";
inline constexpr char kStagingLockName[] = "lock";

}  // namespace lumbra::test
