// Quenza next to zlib, LZ4, LZ4 HC and zstd on the same inputs: encode speed and output size
// for the reference (exhaustive) and the shipped (hash-chain) Quenza encoders (the latter also
// on the corpus as entries of 4 KiB) and the others, decode speed for Quenza (the way this
// processor allows, the portable way, and the corpus as entries of 4 KiB), LZ4 (of its default
// encoder's output) and memcpy, and the speed of the decoded-length walk that each decode of an
// entry starts with. Prints one table, and the speed ratios that have goals next to them.
//
// Usage: build/bin/quenza_bench [MiB per corpus, default 4]
#include <lz4.h>
#include <lz4hc.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "bench/bench_corpus.h"
#include "plugins/common/codec.h"
#include "plugins/quenza/decoder.h"
#include "plugins/quenza/search_encoder.h"

namespace {

using lumbra::bench::Corpus;
using Bytes = std::vector<uint8_t>;

const lumbra::plugin::Progress kNoProgress{nullptr, 0};

// Encodes input into output (sized by the caller to the codec's bound) and returns the length.
using Encode = std::function<size_t(const Bytes& input, Bytes& output)>;

// Outputs that the comparison and the decode rows need.
enum class Keep { nothing, shipped, reference, lz4 };

// One codec to measure. runCorpus sizes the output buffer with bound before it calls encode, so
// bound has to cover the worst case for that codec. maxRounds caps the timed runs, and keep
// selects the outputs that outlive the encoding loop.
struct Encoder {
    const char* name;
    Encode encode;
    size_t (*bound)(size_t);
    int maxRounds;
    Keep keep;
};

// The worst case is 36 output bytes for each started group of 32 input bytes. For n = 33, (33 +
// 31) / 32 gives 2 groups, so 72 bytes; for n = 0 it gives 0.
size_t quenzaBound(size_t n) { return (n + 31) / 32 * 36; }

template <class MatchFinder>
size_t quenzaEncodeBytes(std::span<const std::byte> input, std::span<std::byte> output) {
    const auto result = lumbra::quenza::encodeSearch<MatchFinder>(input, output, kNoProgress);
    if (!result.ok()) throw std::runtime_error("Quenza encoding failed");
    return result.length;
}

template <class MatchFinder>
size_t quenzaEncode(const Bytes& input, Bytes& output) {
    return quenzaEncodeBytes<MatchFinder>(std::as_bytes(std::span(input)), std::as_writable_bytes(std::span(output)));
}

// Pieces of the corpus of this size, each encoded on its own, as an archive of small files holds
// them: each encode and each decode pays, besides the bytes, what setting it up costs.
constexpr size_t kSmallEntry = 4096;

// The piece of the corpus that starts at `at`.
std::span<const std::byte> smallEntryAt(const Bytes& input, size_t at) {
    return std::as_bytes(std::span(input)).subspan(at, std::min(kSmallEntry, input.size() - at));
}

// The pieces' outputs one after the other; their bounds add up to the corpus's, every piece but
// the last being whole groups.
size_t quenzaEncodeInSmallEntries(const Bytes& input, Bytes& output) {
    const auto destination = std::as_writable_bytes(std::span(output));
    size_t written = 0;
    for (size_t at = 0; at < input.size(); at += kSmallEntry) {
        written += quenzaEncodeBytes<lumbra::quenza::ChainMatchFinder>(smallEntryAt(input, at),
                                                                       destination.subspan(written));
    }
    return written;
}

size_t zlibBound(size_t n) { return compressBound(static_cast<uLong>(n)); }
Encode zlibEncode(int level) {
    return [level](const Bytes& input, Bytes& output) {
        // compress2 reads the buffer's capacity from length and overwrites it with the compressed
        // size, so it must be set again before each call.
        uLongf length = static_cast<uLongf>(output.size());
        if (compress2(output.data(), &length, input.data(), static_cast<uLong>(input.size()),
                      level) != Z_OK) {
            throw std::runtime_error("zlib failed");
        }
        return static_cast<size_t>(length);
    };
}

// LZ4 takes its sizes as int. The argument limit of 1024 MiB per corpus, 2^30 bytes, keeps both
// the input size and this bound within that range.
size_t lz4Bound(size_t n) { return static_cast<size_t>(LZ4_compressBound(static_cast<int>(n))); }
size_t lz4hcEncode(const Bytes& input, Bytes& output) {
    const int length = LZ4_compress_HC(reinterpret_cast<const char*>(input.data()),
                                       reinterpret_cast<char*>(output.data()),
                                       static_cast<int>(input.size()),
                                       static_cast<int>(output.size()), LZ4HC_CLEVEL_DEFAULT);
    if (length <= 0) throw std::runtime_error("LZ4 HC failed");
    return static_cast<size_t>(length);
}

// The yardstick for decoding: LZ4's decoder reads what its default (fast) encoder writes.
size_t lz4Encode(const Bytes& input, Bytes& output) {
    const int length = LZ4_compress_default(reinterpret_cast<const char*>(input.data()),
                                            reinterpret_cast<char*>(output.data()),
                                            static_cast<int>(input.size()),
                                            static_cast<int>(output.size()));
    if (length <= 0) throw std::runtime_error("LZ4 failed");
    return static_cast<size_t>(length);
}

size_t zstdBound(size_t n) { return ZSTD_compressBound(n); }
size_t zstdEncode(const Bytes& input, Bytes& output) {
    const size_t length = ZSTD_compress(output.data(), output.size(), input.data(), input.size(),
                                        ZSTD_CLEVEL_DEFAULT);
    // zstd reports errors through the same size_t that carries the length, so the value must be
    // tested before it is used as a size.
    if (ZSTD_isError(length)) throw std::runtime_error("zstd failed");
    return length;
}

const Encoder kEncoders[] = {
    {"Quenza 5, exhaustive scan (reference)",
     quenzaEncode<lumbra::quenza::ExhaustiveMatchFinder>, quenzaBound, 1, Keep::reference},
    {"Quenza 5, hash chains (shipped)", quenzaEncode<lumbra::quenza::ChainMatchFinder>,
     quenzaBound, 5, Keep::shipped},
    {"Quenza 5, entries of 4 KiB", quenzaEncodeInSmallEntries, quenzaBound, 5, Keep::nothing},
    {"zlib 6", zlibEncode(6), zlibBound, 5, Keep::nothing},
    {"zlib 9", zlibEncode(9), zlibBound, 5, Keep::nothing},
    {"LZ4 default", lz4Encode, lz4Bound, 5, Keep::lz4},
    {"LZ4 HC 9", lz4hcEncode, lz4Bound, 5, Keep::nothing},
    {"zstd 3", zstdEncode, zstdBound, 5, Keep::nothing},
};

// Processor time of this process, which other work on a busy machine does not inflate.
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The fastest of up to maxRounds runs, stopping early once a second has been spent.
double bestSeconds(int maxRounds, const std::function<void()>& run) {
    // The time limit is tested before a round starts, so one slow run still completes and counts.
    // With runs of 0.4 s, spent reaches 0.8 after two rounds and 1.2 after three, and the loop
    // stops there even if maxRounds is 5.
    double best = 1e30, spent = 0;
    for (int round = 0; round < maxRounds && spent < 1.0; ++round) {
        const double start = processorSeconds();
        run();
        const double took = processorSeconds() - start;
        best = std::min(best, took);
        spent += took;
    }
    return best;
}

constexpr int kDecodeRounds = 40;

struct Cell {
    double megabytesPerSecond;
    double sizePercent;  // negative: not applicable
};

// A table line that grows by one cell for each corpus measured. Cells stand in the order of the
// corpora, which is what lets printGoals divide two rows cell by cell.
struct Row {
    std::string name;
    std::vector<Cell> cells;  // one per corpus
};

void expectDone(lumbra::quenza::Outcome outcome) {
    if (outcome != lumbra::quenza::Outcome::done) {
        throw std::runtime_error("Quenza decoding failed");
    }
}

std::vector<Bytes> encodedSmallEntries(const Bytes& input) {
    std::vector<Bytes> entries;
    for (size_t at = 0; at < input.size(); at += kSmallEntry) {
        const auto piece = smallEntryAt(input, at);
        Bytes output(quenzaBound(piece.size()));
        output.resize(
            quenzaEncodeBytes<lumbra::quenza::ChainMatchFinder>(piece, std::as_writable_bytes(std::span(output))));
        entries.push_back(std::move(output));
    }
    return entries;
}

struct CorpusRun {
    std::vector<Cell> encodeCells;  // one per encoder
    Bytes quenza, reference, lz4;   // outputs that the decode rows read
    Cell quenzaDecode, portableDecode, smallEntriesDecode, lz4Decode, copy, lengthWalk;
};

CorpusRun runCorpus(const Corpus& corpus) {
    const Bytes& input = corpus.bytes;
    const double megabytes = static_cast<double>(input.size()) / 1e6;
    CorpusRun run;
    for (const Encoder& encoder : kEncoders) {
        Bytes output(encoder.bound(input.size()));
        size_t length = 0;
        const double seconds =
            bestSeconds(encoder.maxRounds, [&] { length = encoder.encode(input, output); });
        output.resize(length);
        const double sizePercent =
            100.0 * static_cast<double>(length) / static_cast<double>(input.size());
        run.encodeCells.push_back({megabytes / seconds, sizePercent});
        if (encoder.keep == Keep::shipped) run.quenza = output;
        if (encoder.keep == Keep::reference) run.reference = output;
        if (encoder.keep == Keep::lz4) run.lz4 = output;
    }

    // The decoders take turns, so that a machine that is busier at one moment than at
    // another does not favour any. Quenza decodes the way this processor allows, and the
    // portable way that every processor has, and as small entries.
    Bytes decoded(input.size());
    const auto quenzaData = std::as_bytes(std::span(run.quenza));
    const auto decodedBytes = std::as_writable_bytes(std::span(decoded));
    const auto quenzaDecode = [&] {
        expectDone(lumbra::quenza::decode(quenzaData, decodedBytes, kNoProgress));
    };
    const auto portableDecode = [&] {
        expectDone(lumbra::quenza::decode(quenzaData, decodedBytes, kNoProgress,
                                          lumbra::quenza::DecodePath::portable));
    };
    const std::vector<Bytes> smallEntries = encodedSmallEntries(input);
    const auto smallEntriesDecode = [&] {
        for (size_t i = 0, at = 0; i < smallEntries.size(); ++i, at += kSmallEntry) {
            expectDone(lumbra::quenza::decode(
                std::as_bytes(std::span(smallEntries[i])),
                decodedBytes.subspan(at, smallEntryAt(input, at).size()),
                kNoProgress));
        }
    };
    const auto lz4Decode = [&] {
        LZ4_decompress_safe(reinterpret_cast<const char*>(run.lz4.data()),
                            reinterpret_cast<char*>(decoded.data()),
                            static_cast<int>(run.lz4.size()), static_cast<int>(decoded.size()));
    };
    double quenzaSeconds = 1e30, portableSeconds = 1e30, smallEntriesSeconds = 1e30,
           lz4Seconds = 1e30;
    for (int round = 0; round < kDecodeRounds; ++round) {
        quenzaSeconds = std::min(quenzaSeconds, bestSeconds(1, quenzaDecode));
        portableSeconds = std::min(portableSeconds, bestSeconds(1, portableDecode));
        smallEntriesSeconds = std::min(smallEntriesSeconds, bestSeconds(1, smallEntriesDecode));
        lz4Seconds = std::min(lz4Seconds, bestSeconds(1, lz4Decode));
    }
    const auto expectInput = [&](const std::function<void()>& decode, const char* what) {
        std::fill(decoded.begin(), decoded.end(), uint8_t{0});
        decode();
        if (decoded != input) throw std::runtime_error(std::string(what) + " gave other bytes");
    };
    expectInput(quenzaDecode, "Quenza decoding");
    expectInput(portableDecode, "Quenza's portable decoding");
    expectInput(smallEntriesDecode, "Quenza decoding of small entries");
    expectInput(lz4Decode, "LZ4 decoding");
    run.quenzaDecode = {megabytes / quenzaSeconds, -1};
    run.portableDecode = {megabytes / portableSeconds, -1};
    run.smallEntriesDecode = {megabytes / smallEntriesSeconds, -1};
    run.lz4Decode = {megabytes / lz4Seconds, -1};

    const double copySeconds =
        bestSeconds(20, [&] { std::memcpy(decoded.data(), input.data(), input.size()); });
    run.copy = {megabytes / copySeconds, -1};

    // The walk that checks an entry's decoded length before each decode.
    const auto walk = [&] {
        const lumbra::quenza::Result walked = lumbra::quenza::measureDecodedLength(quenzaData);
        if (!walked.ok() || walked.length != input.size()) {
            throw std::runtime_error("Quenza's decoded-length walk gave another length");
        }
    };
    run.lengthWalk = {megabytes / bestSeconds(20, walk), -1};
    return run;
}

void printTable(const std::vector<Corpus>& corpora, const std::vector<Row>& rows) {
    // The rules match the widths of the cells: 16 dashes for a 14-character field with a space on
    // either side, and 47 for the name column of 45. The longest row name, the exhaustive Quenza
    // encoder's, fills those 45 exactly, so a longer one would push its line out of step.
    const std::string rule(16, '-');
    std::printf("| %-45s |", "codec");
    for (const Corpus& corpus : corpora) {
        std::printf(" %9s MB/s | %9s size |", corpus.name.c_str(), corpus.name.c_str());
    }
    std::printf("\n|%s|", std::string(47, '-').c_str());
    for (size_t i = 0; i < corpora.size(); ++i) std::printf("%s|%s|", rule.c_str(), rule.c_str());
    std::printf("\n");
    for (const Row& row : rows) {
        std::printf("| %-45s |", row.name.c_str());
        for (const Cell& cell : row.cells) {
            std::printf(" %14.1f |", cell.megabytesPerSecond);
            // Decode rows carry -1 because they produce no compressed size. The blank still takes
            // the full width to keep later columns aligned.
            if (cell.sizePercent < 0) {
                std::printf(" %14s |", "");
            } else {
                std::printf(" %13.1f%% |", cell.sizePercent);
            }
        }
        std::printf("\n");
    }
}

// A lower limit on the speed of one row relative to another. Both names must equal a row name
// built in main character for character, since rowNamed throws when it finds no match.
struct Goal {
    const char* what;
    const char* row;        // the measured row ...
    const char* yardstick;  // ... as a multiple of this one
    double atLeast;
};

const Goal kGoals[] = {
    {"Quenza decoding / LZ4 decoding", "decode: Quenza", "decode: LZ4", 0.5},
    {"Quenza 5 shipped encoding / zlib 6", "encode: Quenza 5, hash chains (shipped)",
     "encode: zlib 6", 3.0},
};

// The result refers into rows, so it stays valid only while that vector is neither changed nor
// destroyed.
const Row& rowNamed(const std::vector<Row>& rows, const std::string& name) {
    for (const Row& row : rows) {
        if (row.name == name) return row;
    }
    throw std::logic_error("no benchmark row " + name);
}

// Each goal's speed ratio on each corpus, next to the goal. Returns whether all are met.
bool printGoals(const std::vector<Corpus>& corpora, const std::vector<Row>& rows) {
    std::printf("\n| %-40s | %7s |", "speed ratio", "goal");
    for (const Corpus& corpus : corpora) std::printf(" %9s |", corpus.name.c_str());
    std::printf("\n|%s|%s|", std::string(42, '-').c_str(), std::string(9, '-').c_str());
    for (size_t i = 0; i < corpora.size(); ++i) std::printf("%s|", std::string(11, '-').c_str());
    std::printf("\n");
    bool allMet = true;
    for (const Goal& goal : kGoals) {
        const Row& measured = rowNamed(rows, goal.row);
        const Row& yardstick = rowNamed(rows, goal.yardstick);
        std::printf("| %-40s | >= %4.1f |", goal.what, goal.atLeast);
        for (size_t i = 0; i < corpora.size(); ++i) {
            const double ratio = measured.cells[i].megabytesPerSecond /
                                 yardstick.cells[i].megabytesPerSecond;
            // The unrounded ratio decides. Against a goal of 3.0, a ratio of 2.996 is printed as
            // 3.00 and still marked NOT.
            allMet = allMet && ratio >= goal.atLeast;
            std::printf(" %5.2f %-3s |", ratio, ratio >= goal.atLeast ? "met" : "NOT");
        }
        std::printf("\n");
    }
    return allMet;
}

}  // namespace

constexpr lumbra::bench::CountArgument kArguments[] = {{"MiB", 4, 1024}};
constexpr const char* kUsage =
    "Usage: quenza_bench [MiB]\n"
    "  MiB  the most taken from each corpus, 1 to 1024 (default 4)\n";

int main(int argc, char** argv) {
    const size_t mebibytes = lumbra::bench::countArgumentsOrExit(argc, argv, kArguments, kUsage)[0];
    const std::vector<Corpus> corpora = lumbra::bench::standardCorpora(mebibytes << 20);

    std::printf("Corpora, up to %zu MiB each. MB/s: 10^6 bytes of plain data per second of "
                "processor time, best of up to 5 runs (of %d for decoding, the decoders taking "
                "turns). size: output in %% of the input.\n",
                mebibytes, kDecodeRounds);
    for (const Corpus& corpus : corpora) {
        std::printf("  %-10s %8zu bytes, %s\n", corpus.name.c_str(), corpus.bytes.size(),
                    corpus.origin.c_str());
    }
    std::printf("\n");

    std::vector<Row> rows;
    for (const Encoder& encoder : kEncoders) {
        rows.push_back({std::string("encode: ") + encoder.name, {}});
    }
    rows.push_back({"decode: Quenza", {}});
    rows.push_back({"decode: Quenza, portable path", {}});
    rows.push_back({"decode: Quenza, entries of 4 KiB", {}});
    rows.push_back({"decode: LZ4", {}});
    rows.push_back({"decode: memcpy", {}});
    rows.push_back({"decoded-length walk: Quenza", {}});

    bool identical = true;
    for (const Corpus& corpus : corpora) {
        const CorpusRun run = runCorpus(corpus);
        for (size_t i = 0; i < run.encodeCells.size(); ++i) {
            rows[i].cells.push_back(run.encodeCells[i]);
        }
        rows[run.encodeCells.size()].cells.push_back(run.quenzaDecode);
        rows[run.encodeCells.size() + 1].cells.push_back(run.portableDecode);
        rows[run.encodeCells.size() + 2].cells.push_back(run.smallEntriesDecode);
        rows[run.encodeCells.size() + 3].cells.push_back(run.lz4Decode);
        rows[run.encodeCells.size() + 4].cells.push_back(run.copy);
        rows[run.encodeCells.size() + 5].cells.push_back(run.lengthWalk);
        identical = identical && run.quenza == run.reference;
    }
    printTable(corpora, rows);
    printGoals(corpora, rows);
    std::printf("\nshipped and reference Quenza output identical on every corpus: %s\n",
                identical ? "yes" : "NO");
    return identical ? 0 : 1;
}
