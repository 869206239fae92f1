#include "reader/name_index.h"

#include <algorithm>

#include "common/case_folding.h"
#include "platform/text_encoding.h"

namespace lumbra::archive {
namespace {

// Marks a part kept as raw bytes; no folded text holds it, since it is no character.
constexpr char16_t kRawBytes = u'\uFFFF';
constexpr char16_t kSeparator = u'\0';

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

void appendPart(std::u16string& key, std::string_view bytes) {
    // Every archive code page in use keeps ASCII as it is, so the common plain names skip the
    // conversion, which dominates the cost of opening an archive of many entries.
    if (isAscii(bytes)) {
        for (const char byte : bytes) key += foldCase(static_cast<char16_t>(byte));
        return;
    }
    std::u16string text = platform::fromArchiveCodePage(bytes);
    if (platform::toArchiveCodePage(text) != bytes) {
        key += kRawBytes;
        for (const char byte : bytes) key += static_cast<char16_t>(static_cast<unsigned char>(byte));
        return;
    }
    std::transform(text.begin(), text.end(), text.begin(), foldCase);
    key += text;
}

}  // namespace

std::u16string nameKey(std::string_view name, std::string_view extension) {
    std::u16string key;
    appendPart(key, name);
    key += kSeparator;
    appendPart(key, extension);
    return key;
}

NameIndex::NameIndex(const std::vector<ArchiveEntry>& entries) {
    first_.reserve(entries.size());
    for (const ArchiveEntry& entry : entries) {
        first_.try_emplace(nameKey(entry.name(), entry.extension()), entry.index);
    }
}

std::optional<uint32_t> NameIndex::find(std::string_view name, std::string_view extension) const {
    const auto found = first_.find(nameKey(name, extension));
    if (found == first_.end()) return std::nullopt;
    return found->second;
}

}  // namespace lumbra::archive
