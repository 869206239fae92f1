/*
 * Compares two sound archives by pairing their entries on name, extension and occurrence number,
 * then listing what differs in each pair. runDiffCommand opens both and turns away damaged ones
 * before Comparison starts. Comparison walks A for removed and changed entries, then B for added
 * ones, and writes each line as it finds it. The number of lines written decides between the two
 * summaries and their exit codes.
 */
#include "lumbra/commands/diff_command.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "common/terminal_text.h"
#include "lumbra/commands/archive_report.h"
#include "lumbra/entries/entry_names.h"
#include "lumbra/terminal/encode_type_name.h"
#include "lumbra/terminal/file_time_text.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;

// The stored name and extension, with the number of equal names before it.
using EntryKey = std::tuple<std::string, std::string, size_t>;

// Each entry's key, in table order.
std::vector<EntryKey> keysOf(const std::vector<ArchiveEntry>& entries) {
    // The counter for a new name starts at 0 and goes up after use, which makes the keys unique
    // within one archive. Entries a.txt, b.txt, a.txt get the numbers 0, 0, 1.
    std::map<std::pair<std::string, std::string>, size_t> seen;
    std::vector<EntryKey> keys;
    for (const auto& entry : entries) {
        const std::pair<std::string, std::string> name{entry.name(), entry.extension()};
        keys.emplace_back(name.first, name.second, seen[name]++);
    }
    return keys;
}

// File times count 100 ns units; the local time shows whole seconds.
constexpr uint64_t kFileTimeUnitsPerSecond = 10'000'000;

// Two times that read the same to the second only differ in their raw values, so those are
// shown then, and only then.
std::string timeChangeText(uint64_t a, uint64_t b) {
    // Subtracting the smaller from the larger keeps the unsigned result from wrapping. Times
    // 12,000,000 and 15,000,000 are 3,000,000 apart, under one second, so both get their raw value
    // in brackets.
    const uint64_t apart = a > b ? a - b : b - a;
    const auto text = [apart](uint64_t time) {
        std::string local = formatLocalTime(time);
        if (apart < kFileTimeUnitsPerSecond) local += " (" + std::to_string(time) + ")";
        return local;
    };
    return text(a) + " -> " + text(b);
}

// Entries are compared by this text, so one that has a CRC differs from one that has none,
// whatever number its crc field holds. A value of 0x2F reads "002F".
std::string crcText(const ArchiveEntry& entry) {
    if (!entry.hasCrc()) return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%04X", entry.crc);
    return text;
}

// Keeps references to both archives and the output, which must outlive it. The count is not reset,
// so one object serves one run.
class Comparison {
public:
    Comparison(OpenedArchive& a, OpenedArchive& b, std::ostream& out) : a_(a), b_(b), out_(out) {}

    // Throws archive::ReadError when an archive cannot be read.
    size_t run() {
        const auto& entriesA = a_.index.entries;
        const auto& entriesB = b_.index.entries;
        const std::vector<EntryKey> keysA = keysOf(entriesA);
        const std::vector<EntryKey> keysB = keysOf(entriesB);
        std::map<EntryKey, const ArchiveEntry*> byKeyB;
        // Keys are unique, so no entry overwrites another here. The pointers stay valid because
        // the entry lists are not changed during the run.
        for (size_t i = 0; i < entriesB.size(); ++i) byKeyB[keysB[i]] = &entriesB[i];
        const std::set<EntryKey> inA(keysA.begin(), keysA.end());

        for (size_t i = 0; i < entriesA.size(); ++i) {
            const auto match = byKeyB.find(keysA[i]);
            if (match == byKeyB.end()) {
                report("removed", entriesA[i], "");
                continue;
            }
            const std::string changes = changesBetween(entriesA[i], *match->second);
            // A changed entry is shown with its number and name from B; the position in A appears
            // only in the details, if it moved.
            if (!changes.empty()) report("changed", *match->second, changes);
        }
        for (size_t i = 0; i < entriesB.size(); ++i) {
            if (!inA.contains(keysB[i])) report("added", entriesB[i], "");
        }
        return differences_;
    }

private:
    // Describes the differences of one pair, joined by commas; an empty result means the two are
    // equal in everything compared here.
    std::string changesBetween(const ArchiveEntry& a, const ArchiveEntry& b) {
        std::vector<std::string> changes;
        // Values are compared as they are and turned into words only when they differ.
        const auto compare = [&](const char* what, const auto& valueA, const auto& valueB,
                                 auto text) {
            if (valueA != valueB) changes.push_back(std::string(what) + " " + text(valueA) + " -> " + text(valueB));
        };
        const auto number = [](uint64_t value) { return std::to_string(value); };
        // Indexes count from 0 and positions from 1: indexes 2 and 4 give "position 3 -> 5".
        // Widening before the addition keeps the largest index from wrapping.
        compare("position", uint64_t{a.index} + 1, uint64_t{b.index} + 1, number);
        compare("type", a.encodeType, b.encodeType, [](int32_t type) { return encodeTypeName(type); });
        compare("decoded size", uint64_t{a.decodedSize}, uint64_t{b.decodedSize}, number);
        compare("stored size", uint64_t{a.storedSize}, uint64_t{b.storedSize}, number);
        compare("CRC", crcText(a), crcText(b), [](const std::string& text) { return text; });
        if (a.lastWriteTime != b.lastWriteTime) {
            changes.push_back("time " + timeChangeText(a.lastWriteTime, b.lastWriteTime));
        }
        // Read for every pair, even when all the fields agree, since equal sizes and CRCs do not
        // prove equal bytes. A ReadError from here ends the whole comparison.
        if (archive::readStoredBytes(a_.source, a) != archive::readStoredBytes(b_.source, b)) {
            changes.push_back("stored bytes differ");
        }
        std::string text;
        for (const auto& change : changes) text += (text.empty() ? "" : ", ") + change;
        return text;
    }

    // The one place that counts a difference, so the total always matches the lines printed.
    void report(const char* what, const ArchiveEntry& entry, const std::string& details) {
        out_ << what << ": " << archive::entryNumber(entry.index) << " \"" << terminalName(entry)
             << '"' << (details.empty() ? "" : ": " + details) << '\n';
        ++differences_;
    }

    OpenedArchive& a_;
    OpenedArchive& b_;
    std::ostream& out_;
    size_t differences_ = 0;
};

}  // namespace

ExitCode runDiffCommand(const std::string& pathA, const std::string& pathB, std::ostream& out,
                        std::ostream& err) {
    auto a = openArchive(pathA, err);
    if (!a) return kExitError;
    auto b = openArchive(pathB, err);
    if (!b) return kExitError;
    // Stops at the first damaged archive, A before B, so the faults of B are not printed when A
    // has some.
    for (const OpenedArchive* archive : {&*a, &*b}) {
        if (archive->index.sound()) continue;
        printFaults(err, *archive);
        err << "lumbra: " << terminalText(archive->name) << " is damaged; diff compares sound archives\n";
        return kExitError;
    }
    try {
        // A ReadError can come after some lines are already on out; the summary is then missing
        // and the result is kExitError.
        const size_t differences = Comparison(*a, *b, out).run();
        if (differences == 0) {
            // With no differences every entry has its partner, so the count of A is also that of
            // B.
            out << terminalText(pathA) << " and " << terminalText(pathB) << " are identical (" << a->index.entries.size()
                << (a->index.entries.size() == 1 ? " entry)\n" : " entries)\n");
            return kExitSound;
        }
        out << differences << (differences == 1 ? " entry differs\n" : " entries differ\n");
        return kExitFaults;
    } catch (const archive::ReadError& error) {
        err << "lumbra: " << error.what() << '\n';
        return kExitError;
    }
}

}  // namespace lumbra::cli
