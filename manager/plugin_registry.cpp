/*
 * Scans a folder for plug-in libraries, keeps those that pass every check in load order, and
 * merges their type tables into one encode and one decode table. load runs tryLoad on each file
 * and then aggregateTables, which queries each kept plug-in again and compares the counts with
 * those stored by tryLoad. A failure in that second step empties the whole registry, while a file
 * that fails tryLoad is merely skipped. Table requests go to the merged copy for the any index and
 * to a single plug-in otherwise.
 */
#include "manager/plugin_registry.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>

#include "platform/directory_listing.h"

namespace lumbra::manager {
namespace {

// The manager asks every plug-in to make and accept this word: interface 0, stable, 2008-03-27.
constexpr uint32_t kRequestedInterface = 0;
constexpr uint32_t kRequestedStable = 1;
constexpr uint32_t kRequestedYear = 2008;
constexpr uint32_t kRequestedMonth = 3;
constexpr uint32_t kRequestedDay = 27;
constexpr uint32_t kRequestedRevision = 0;

// Zero means refusal in both calls. The word is verified only after the plug-in has filled it in.
bool acceptsInterface(const PluginEntryPoints& e) {
    uint32_t word = 0;
    return e.makeInterfaceVersion(&word, 0, kRequestedInterface, kRequestedStable, kRequestedYear,
                                  kRequestedMonth, kRequestedDay, kRequestedRevision) != 0 &&
           e.verifyInterfaceVersion(word, 0) != 0;
}

// A plug-in passes only when it loads, has all eleven functions, accepts the interface and
// reports both tables; anything else is released at once and leaves nothing behind.
std::optional<LoadedPlugin> tryLoad(std::u16string_view directoryPrefix,
                                    std::u16string_view fileName) {
    std::u16string path(directoryPrefix);
    path += fileName;
    auto library = platform::DynamicLibrary::open(path);
    if (!library) return std::nullopt;

    // The library moves in before any check, so every early return below destroys plugin and
    // releases it.
    LoadedPlugin plugin{{}, std::move(*library), {}};
    // Binding comes first because acceptsInterface calls through the bound pointers.
    if (!bindEntryPoints(plugin.library, plugin.entry) || !acceptsInterface(plugin.entry)) {
        return std::nullopt;
    }
    // At most 259 of the 260 units are used; the zero-filled array supplies the terminator. A name
    // of 300 units is stored as its first 259, though the library was opened by its full name.
    const size_t kept = std::min(fileName.size(), kPluginNameCapacity - 1);
    std::copy_n(fileName.begin(), kept, plugin.fileName.begin());

    const LBMP_EncodePair* encodePairs = nullptr;
    const int32_t* decodeTypes = nullptr;
    if (plugin.entry.getSupportedEncodeType(&encodePairs, &plugin.encodePairCount) == 0 ||
        plugin.entry.getSupportedDecodeType(&decodeTypes, &plugin.decodeTypeCount) == 0) {
        return std::nullopt;
    }
    return plugin;
}

// Appends a plug-in's table as reported by a second query, which must match the first: a
// table that changed size or went missing cannot be trusted.
template <typename Element, typename Query>
bool appendTable(std::vector<Element>& aggregate, Query query, uint32_t declaredCount) {
    const Element* table = nullptr;
    uint32_t count = 0;
    if (query(&table, &count) == 0 || count != declaredCount) return false;
    // An empty table is valid even with a null pointer; only a table with elements needs one.
    if (count == 0) return true;
    if (table == nullptr) return false;
    aggregate.insert(aggregate.end(), table, table + count);
    return true;
}

}  // namespace

// Returns true once the scan found entries and the tables merged, even if no plug-in passed. Any
// earlier set is released first, so pointers handed out before this call are no longer valid.
bool PluginRegistry::load(std::u16string_view directoryPrefix) {
    unload();
    const auto entries = platform::listDirectory(directoryPrefix, u"*.dll");
    if (entries.empty()) return false;
    try {
        for (const auto& entry : entries) {
            if (entry.isDirectory) continue;
            if (auto plugin = tryLoad(directoryPrefix, entry.name)) {
                plugins_.push_back(std::move(*plugin));
            }
        }
        if (!aggregateTables()) {
            unload();
            return false;
        }
    } catch (const std::bad_alloc&) {
        // Drops the plug-ins and tables gathered so far, so a failed load leaves an empty
        // registry.
        unload();
        return false;
    }
    return true;
}

bool PluginRegistry::aggregateTables() {
    // Summed in 64 bits so that the limit check sees the true total: two plug-ins declaring
    // 3,000,000,000 pairs each give 6,000,000,000 and are refused, where a 32-bit sum would wrap
    // to 1,705,032,704.
    uint64_t encodeTotal = 0;
    uint64_t decodeTotal = 0;
    for (const LoadedPlugin& plugin : plugins_) {
        encodeTotal += plugin.encodePairCount;
        decodeTotal += plugin.decodeTypeCount;
    }
    if (encodeTotal > UINT32_MAX || decodeTotal > UINT32_MAX) return false;
    // Both totals fit 32 bits now, so they fit size_t on every target.
    encodeTable_.reserve(static_cast<size_t>(encodeTotal));
    decodeTable_.reserve(static_cast<size_t>(decodeTotal));
    for (const LoadedPlugin& plugin : plugins_) {
        if (!appendTable(encodeTable_, plugin.entry.getSupportedEncodeType,
                         plugin.encodePairCount)) {
            return false;
        }
    }
    for (const LoadedPlugin& plugin : plugins_) {
        if (!appendTable(decodeTable_, plugin.entry.getSupportedDecodeType,
                         plugin.decodeTypeCount)) {
            return false;
        }
    }
    return true;
}

void PluginRegistry::unload() {
    // Released one by one in load order, not in whatever order the container destroys them.
    for (LoadedPlugin& plugin : plugins_) {
        plugin.fileName.fill(0);
        // Assigning an empty object closes the library here; the entry pointers are cleared next
        // because they no longer lead anywhere.
        plugin.library = {};
        plugin.entry = {};
    }
    plugins_.clear();
    plugins_.shrink_to_fit();
    encodeTable_ = {};
    decodeTable_ = {};
}

// The pointer leads into plugins_ and lasts until the next load or unload.
const char16_t* PluginRegistry::fileName(uint32_t index) const {
    return index < plugins_.size() ? plugins_[index].fileName.data() : nullptr;
}

namespace {

// Either output may be null when the caller wants only the other. The cast of the size loses
// nothing, since aggregateTables refuses totals above 32 bits.
template <typename Element>
int32_t handOut(const std::vector<Element>& aggregate, const Element** table, uint32_t* count) {
    if (table != nullptr) *table = aggregate.empty() ? nullptr : aggregate.data();
    if (count != nullptr) *count = static_cast<uint32_t>(aggregate.size());
    return 1;
}

}  // namespace

int32_t PluginRegistry::encodeTable(uint32_t index, const LBMP_EncodePair** table,
                                    uint32_t* count) const {
    if (index >= kFirstAnyIndex) return handOut(encodeTable_, table, count);
    return callOne<&PluginEntryPoints::getSupportedEncodeType>(index, table, count);
}

int32_t PluginRegistry::decodeTable(uint32_t index, const int32_t** table,
                                    uint32_t* count) const {
    if (index >= kFirstAnyIndex) return handOut(decodeTable_, table, count);
    return callOne<&PluginEntryPoints::getSupportedDecodeType>(index, table, count);
}

}  // namespace lumbra::manager
