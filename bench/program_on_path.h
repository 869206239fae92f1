// Finding the peer programs (tar, zip, 7z, GNU time) that the benchmarks measure ours against.
#pragma once

#include <filesystem>
#include <string>

namespace lumbra::bench {

// The full path of a program found on PATH; empty when there is none.
std::filesystem::path onPath(const std::string& program);

}  // namespace lumbra::bench
