// The reader library's C interface on arbitrary bytes, as a game would call it: open, every
// entry's record, a lookup by its own name, a read of every entry into a buffer of exactly its
// size, and verify. Nothing may crash or touch memory outside the input and the buffers
// (AddressSanitizer watches), and the answers must agree with each other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lumbra/reader.h"

namespace {

constexpr uint32_t kLargestRead = 64u << 20;

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LumbraReader* reader = nullptr;
    const int opened = lumbra_reader_open_memory(data, size, &reader);
    check((opened == LUMBRA_READER_OK) == (reader != nullptr));
    if (reader == nullptr) return 0;

    const uint32_t count = lumbra_reader_entry_count(reader);
    for (uint32_t i = 0; i < count; ++i) {
        LumbraEntryInfo info{};
        check(lumbra_reader_entry_info(reader, i, &info) == LUMBRA_READER_OK);
        uint32_t found = count;
        check(lumbra_reader_find(reader, info.name, info.extension, &found) == LUMBRA_READER_OK);
        check(found <= i);  // the first entry of that name wins

        // Exactly-sized heap buffers, so that one byte too many is an overflow ASan reports.
        std::vector<uint8_t> stored(info.stored_size);
        const int readStored = lumbra_reader_read_stored(reader, i, stored.data(), stored.size());
        check(readStored == LUMBRA_READER_OK || readStored == LUMBRA_READER_E_CRC_MISMATCH);
        // A record may claim up to 4 GiB from a few bytes; the caller's buffer is the caller's
        // memory, so only sizes the fuzzer's memory limit allows are read.
        if (info.decoded_size > kLargestRead) continue;
        std::vector<uint8_t> decoded(info.decoded_size);
        const int read = lumbra_reader_read(reader, i, decoded.data(), decoded.size());
        check(read != LUMBRA_READER_E_BUFFER_TOO_SMALL && read != LUMBRA_READER_E_BAD_ARGUMENT);
        if (readStored == LUMBRA_READER_E_CRC_MISMATCH && read != LUMBRA_READER_E_NO_DECODER) {
            check(read == LUMBRA_READER_E_CRC_MISMATCH);
        }
    }
    LumbraEntryInfo past{};
    check(lumbra_reader_entry_info(reader, count, &past) == LUMBRA_READER_E_NO_SUCH_ENTRY);
    const int verified = lumbra_reader_verify(reader);
    check(verified != LUMBRA_READER_E_BAD_ARGUMENT && verified != LUMBRA_READER_E_READ_FAILED);
    lumbra_reader_close(reader);
    return 0;
}
