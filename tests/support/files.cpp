/*
 * Moves whole files, texts and folder listings between disk and memory for the tests. Reads and
 * writes are binary, so line ends stay as they are, and failures throw with the path in the
 * message.
 */
#include "tests/support/files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace lumbra::test {

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state and makes the write do nothing, so
    // this one check covers both.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void writeFile(const std::filesystem::path& path, std::string_view text) {
    writeFile(path, bytesOf(text));
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::filesystem::path utf8Path(std::string_view text) {
    // A path built from char8_t text is taken as UTF-8 on every system, whatever the code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.insert(utf8Text(item.path().filename()));
    return names;
}

std::set<std::string> namedFilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names = filesIn(folder);
    std::erase_if(names, [](const std::string& name) { return name.starts_with(".lumbra-partial-"); });
    return names;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

Bytes randomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    // One draw per byte, keeping its low 8 bits: with the same seed, a shorter result is the
    // beginning of a longer one.
    for (auto& b : bytes) b = static_cast<uint8_t>(generator());
    return bytes;
}

}  // namespace lumbra::test
