/*
 * Turns an entry's stored bytes into its decoded bytes through the plug-in manager, reporting
 * problems as fault text in the result. Each decode first checks type and length without decoding,
 * then gets a destination buffer, and then runs the codec and compares the length it wrote with
 * the record. The overloads differ in where the destination comes from: a new buffer, one the
 * caller lends, or the stored bytes' own.
 */
#include "lumbra/entries/entry_decoder.h"

#include <new>

#include "lumbra/terminal/encode_type_name.h"
#include "lumbra/manager.h"

namespace lumbra::cli {
namespace {

// data is the address of the DecodeProgress given to decodeInto. Calling an empty std::function
// throws, so decodeInto passes no callback at all when there is none.
int32_t LUMBRA_CALL reportProgress(uintptr_t data, uint32_t position, uint32_t) {
    (*reinterpret_cast<const DecodeProgress*>(data))(position);
    return 1;
}

DecodedEntry failure(std::string fault) { return {{}, std::move(fault), {}}; }

// Why the stored bytes cannot decode to the entry's recorded size, found without decoding; empty
// when they can.
std::string decodingFault(const archive::ArchiveEntry& entry, std::span<const std::byte> stored) {
    const int32_t type = entry.encodeType;
    const std::string typeName = encodeTypeName(type);
    // Asked first, so that a missing plug-in is reported as such and not as invalid data.
    if (LBA_IsSupportedDecodeType(LBA_ANY_PLUGIN, type) == 0) {
        return "no loaded plug-in decodes encode type " + typeName;
    }
    uint32_t decodedLength = 0;
    if (LBA_GetDecodedLength(LBA_ANY_PLUGIN, type, stored.data(), static_cast<uint32_t>(stored.size()),
                             &decodedLength) == 0) {
        return "the stored data is not valid " + typeName + " data";
    }
    // Guards the allocation in decodeEntry: a record that claims 1000 bytes for data that decodes
    // to 400 is refused here, before any buffer is sized.
    if (decodedLength != entry.decodedSize) {
        return "the stored data decodes to " + std::to_string(decodedLength) +
               " bytes, but the record says " + std::to_string(entry.decodedSize);
    }
    return {};
}

// Decodes stored into destination, which holds the entry's decoded size (and may be stored's
// own buffer where the codec allows it).
DecodedEntry decodeInto(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                        archive::ByteBuffer destination, const DecodeProgress& progress) {
    // Starts as the recorded size, which is the size of destination, and is compared with it again
    // after the call.
    uint32_t written = entry.decodedSize;
    const bool ok = LBA_Decode(LBA_ANY_PLUGIN, entry.encodeType, stored.data(),
                               static_cast<uint32_t>(stored.size()), destination.data(), &written,
                               progress ? reportProgress : nullptr,
                               reinterpret_cast<uintptr_t>(&progress)) != 0;
    // On either failure destination is dropped with this call, so partly decoded bytes never reach
    // the caller.
    if (!ok) return failure("decoding the stored " + encodeTypeName(entry.encodeType) + " data failed");
    if (written != entry.decodedSize) {
        return failure("decoding gave " + std::to_string(written) + " bytes, but the record says " +
                       std::to_string(entry.decodedSize));
    }
    return {std::move(destination), {}, {}};
}

}  // namespace

DecodedEntry decodeEntry(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                         const DecodeProgress& progress) {
    return decodeEntry(entry, stored, archive::ByteBuffer{}, progress);
}

DecodedEntry decodeEntry(const archive::ArchiveEntry& entry, std::span<const std::byte> stored,
                         archive::ByteBuffer destination, const DecodeProgress& progress) {
    if (std::string fault = decodingFault(entry, stored); !fault.empty()) return failure(std::move(fault));
    destination.clear();  // a larger buffer then need not carry the old bytes over
    try {
        archive::resizeForDecoding(destination, entry.decodedSize);
    } catch (const std::bad_alloc&) {
        // Returned as a fault of this one entry, so a caller working through many entries can go
        // on with the next.
        return failure("there is not enough memory to decode its " +
                       std::to_string(entry.decodedSize) + " bytes");
    }
    return decodeInto(entry, stored, std::move(destination), progress);
}

// Equal sizes matter because the one buffer has to fit both forms exactly: 500 stored and 500
// decoded bytes qualify, 500 and 480 do not. Other encode types never qualify, even when their
// sizes are equal.
bool decodesInPlace(const archive::ArchiveEntry& entry) {
    return (entry.encodeType == LB_ENCODE_STORE || entry.encodeType == LB_ENCODE_NOT) &&
           entry.storedSize == entry.decodedSize;
}

DecodedEntry decodeEntry(const archive::ArchiveEntry& entry, archive::ByteBuffer&& stored,
                         const DecodeProgress& progress) {
    // The buffer's real size is compared too, since the record alone does not prove what was
    // passed in. The explicit span selects the overload with a separate buffer; passing the rvalue
    // on would call this one again.
    if (!decodesInPlace(entry) || stored.size() != entry.decodedSize) {
        return decodeEntry(entry, std::span<const std::byte>(stored), progress);
    }
    // Checked while stored still owns its bytes. No allocation follows, so this path needs no
    // handling for lack of memory.
    if (std::string fault = decodingFault(entry, stored); !fault.empty()) return failure(std::move(fault));
    const std::span<const std::byte> source(stored);  // stays valid: moving keeps the buffer
    return decodeInto(entry, source, std::move(stored), progress);
}

}  // namespace lumbra::cli
