// The outcome of a reader call, as the codes of the public header.
#pragma once

#include "lumbra/reader.h"

namespace lumbra::archive {

enum class ReaderStatus : int {
    ok = LUMBRA_READER_OK,
    cannotOpen = LUMBRA_READER_E_CANNOT_OPEN,
    notAnArchive = LUMBRA_READER_E_NOT_AN_ARCHIVE,
    damaged = LUMBRA_READER_E_DAMAGED,
    crcMismatch = LUMBRA_READER_E_CRC_MISMATCH,
    badData = LUMBRA_READER_E_BAD_DATA,
    noDecoder = LUMBRA_READER_E_NO_DECODER,
    bufferTooSmall = LUMBRA_READER_E_BUFFER_TOO_SMALL,
    noSuchEntry = LUMBRA_READER_E_NO_SUCH_ENTRY,
    badArgument = LUMBRA_READER_E_BAD_ARGUMENT,
    outOfMemory = LUMBRA_READER_E_OUT_OF_MEMORY,
    readFailed = LUMBRA_READER_E_READ_FAILED,
};

// The sentence lumbra_reader_error_text gives for a code.
const char* statusText(int code);

}  // namespace lumbra::archive
