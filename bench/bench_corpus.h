// Inputs that every Debian machine can make, for the compression benchmarks and the tests that
// run codecs on real data: text, C and C++ headers, programs, and generated log lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumbra::bench {

struct Corpus {
    std::string name;
    std::string origin;  // where the bytes come from, for the table's legend
    std::vector<uint8_t> bytes;
};

// Each of at most size bytes (less only when the machine has less). Files are taken whole, in
// path order, until the size is reached.
std::vector<uint8_t> textCorpus(size_t size);       // plain text of /usr/share/doc and licenses
std::vector<uint8_t> sourceCorpus(size_t size);     // headers of /usr/include
std::vector<uint8_t> binaryCorpus(size_t size);     // ELF programs of /usr/bin
std::vector<uint8_t> generatedCorpus(size_t size);  // log lines made here

// The four above, in that order.
std::vector<Corpus> standardCorpora(size_t size);

}  // namespace lumbra::bench
