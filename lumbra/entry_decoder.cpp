/*
 * Decodes one entry's stored bytes through the plug-in interface and reports a failed check as a
 * fault text in the result. The type, the decoded length and the memory are settled before the
 * decode starts, and the count of bytes written is checked after it, so bytes are handed back only
 * when they match the size in the record.
 */
#include "lumbra/entry_decoder.h"

#include <new>

#include "lumbra/encode_type_name.h"
#include "lumbra/manager.h"

namespace lumbra::cli {
namespace {

// data is the address of the caller's DecodeProgress, carried through the plug-in call as an
// integer, so that object must outlive the call.
int32_t LUMBRA_CALL reportProgress(uintptr_t data, uint32_t position, uint32_t) {
    (*reinterpret_cast<const DecodeProgress*>(data))(position);
    return 1;
}

DecodedEntry failure(std::string fault) { return {{}, std::move(fault)}; }

}  // namespace

DecodedEntry decodeEntry(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                         const DecodeProgress& progress) {
    const int32_t type = entry.encodeType;
    const std::string typeName = encodeTypeName(type);
    if (LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, type) == 0) {
        return failure("no loaded plug-in decodes encode type " + typeName);
    }
    const auto storedLength = static_cast<uint32_t>(stored.size());
    uint32_t decodedLength = 0;
    if (LBA_GetDecodedLength(LBA_ANY_PLUGIN, type, stored.data(), storedLength, &decodedLength) ==
        0) {
        return failure("the stored data is not valid " + typeName + " data");
    }
    // Compared before the buffer is sized, so a record that disagrees with its data costs no
    // allocation.
    if (decodedLength != entry.decodedSize) {
        return failure("the stored data decodes to " + std::to_string(decodedLength) +
                       " bytes, but the record says " + std::to_string(entry.decodedSize));
    }

    DecodedEntry decoded;
    try {
        decoded.bytes.resize(entry.decodedSize);
    } catch (const std::bad_alloc&) {
        return failure("there is not enough memory to decode its " +
                       std::to_string(entry.decodedSize) + " bytes");
    }
    // Starts as the buffer's size and is compared again after the call: a decode that reports
    // success but a different count is still a fault.
    uint32_t written = entry.decodedSize;
    // An empty progress passes no callback, since calling an empty std::function throws.
    const bool ok = LBA_Decode(LBA_ANY_PLUGIN, type, stored.data(), storedLength,
                               decoded.bytes.data(), &written, progress ? reportProgress : nullptr,
                               reinterpret_cast<uintptr_t>(&progress)) != 0;
    if (!ok) return failure("decoding the stored " + typeName + " data failed");
    if (written != entry.decodedSize) {
        return failure("decoding gave " + std::to_string(written) + " bytes, but the record says " +
                       std::to_string(entry.decodedSize));
    }
    return decoded;
}

}  // namespace lumbra::cli
