/*
 * Turns a status code into a fixed English sentence for display.
 */
#include "reader/reader_status.h"

namespace lumbra::archive {

// The result is a string literal: it lives as long as the program and must not be freed.
const char* statusText(int code) {
    // ReaderStatus has int as its underlying type, so casting any int is well defined. Leaving out
    // a default lets compilers warn about an enumerator without a sentence, while unknown values
    // fall through to the last return.
    switch (static_cast<ReaderStatus>(code)) {
        case ReaderStatus::ok: return "No error.";
        case ReaderStatus::cannotOpen: return "The file cannot be opened for reading.";
        case ReaderStatus::notAnArchive: return "The file is not an archive.";
        case ReaderStatus::damaged: return "The archive is damaged: its layout is not one the packer writes.";
        case ReaderStatus::crcMismatch: return "The bytes do not match their recorded CRC-16.";
        case ReaderStatus::badData: return "The stored bytes do not decode to the recorded size.";
        case ReaderStatus::noDecoder: return "No decoder is registered for the entry's encode type.";
        case ReaderStatus::bufferTooSmall: return "The buffer is too small for the bytes.";
        case ReaderStatus::noSuchEntry: return "The archive has no such entry.";
        case ReaderStatus::badArgument: return "An argument is a null pointer or out of range.";
        case ReaderStatus::outOfMemory: return "There is not enough memory.";
        case ReaderStatus::readFailed: return "The file could not be read.";
    }
    return "Unknown error code.";
}

}  // namespace lumbra::archive
