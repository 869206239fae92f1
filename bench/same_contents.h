// Whether two files hold the same bytes: the benchmarks' check that two ways of making an
// archive agree.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumbra::bench {

inline bool sameContents(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    return first && second && std::filesystem::file_size(a) == std::filesystem::file_size(b) &&
           std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second));
}

}  // namespace lumbra::bench
