// The exported C functions: each checks its arguments, calls OpenArchive and turns every
// outcome, exceptions included, into a code. Out cells are written only on success.
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "lumbra/reader.h"
#include "platform/utf16.h"
#include "reader/open_archive.h"
#include "reader/reader_status.h"

using lumbra::archive::ArchiveEntry;
using lumbra::archive::OpenArchive;
using lumbra::archive::ReaderStatus;

// What the C caller holds as an opaque handle, and the sole owner of the archive. handOver()
// creates one only after a successful open, so archive is never null and the functions below use
// it without testing it.
struct LumbraReader {
    explicit LumbraReader(std::unique_ptr<OpenArchive> opened) : archive(std::move(opened)) {}
    std::unique_ptr<OpenArchive> archive;
};

namespace {

// The enumerators are defined from the public header's constants, so a plain cast gives the public
// code.
constexpr int code(ReaderStatus status) { return static_cast<int>(status); }

// Runs a call that may throw (memory for a table or a name key) and gives its code.
template <typename Call>
int guarded(Call call) noexcept {
    // No exception may cross into a C caller, and guarded() is noexcept, so one that slipped
    // through would end the program. Hence the catch-all, which reports anything other than lack
    // of memory as readFailed.
    try {
        return code(call());
    } catch (const std::bad_alloc&) {
        return code(ReaderStatus::outOfMemory);
    } catch (...) {
        return code(ReaderStatus::readFailed);
    }
}

// The handle is the caller's from here on, until lumbra_reader_close().
ReaderStatus handOver(ReaderStatus status, std::unique_ptr<OpenArchive>& archive, LumbraReader** reader) {
    // make_unique may throw, so this has to run inside guarded(). In that case *reader is not
    // written, and the archive is freed by whichever unique_ptr still owns it.
    if (status == ReaderStatus::ok) *reader = std::make_unique<LumbraReader>(std::move(archive)).release();
    return status;
}

std::span<std::byte> bufferOf(void* buffer, size_t capacity) {
    // A null buffer counts as empty whatever capacity says, so the size checks in OpenArchive hold
    // for it too.
    return {static_cast<std::byte*>(buffer), buffer == nullptr ? 0 : capacity};
}

// Has to run before the type is narrowed to uint8_t, where 256 would turn into 0 and -1 into 255.
bool validType(int32_t type) { return type >= 0 && type < lumbra::archive::DecoderTable::kTypes; }

}  // namespace

extern "C" {

int lumbra_reader_version(void) { return LUMBRA_READER_VERSION_NUMBER; }

int lumbra_reader_open(const char* path, LumbraReader** reader) {
    if (path == nullptr || reader == nullptr) return code(ReaderStatus::badArgument);
    return guarded([&] {
        const std::string_view utf8(path);
        // A path that is not valid UTF-8 cannot name a file here, so it is reported as cannotOpen
        // and not as badArgument.
        if (!lumbra::platform::isValidUtf8(utf8)) return ReaderStatus::cannotOpen;
        std::unique_ptr<OpenArchive> archive;
        const ReaderStatus status = OpenArchive::openFile(lumbra::platform::utf8ToUtf16(utf8), archive);
        return handOver(status, archive, reader);
    });
}

int lumbra_reader_open_memory(const void* data, size_t size, LumbraReader** reader) {
    // Null data is accepted with size 0. Such an empty block then fails the magic test and gives
    // notAnArchive.
    if ((data == nullptr && size != 0) || reader == nullptr) return code(ReaderStatus::badArgument);
    return guarded([&] {
        auto source = std::make_unique<lumbra::archive::MemorySource>(
            std::span(static_cast<const std::byte*>(data), size));
        std::unique_ptr<OpenArchive> archive;
        const ReaderStatus status = OpenArchive::open(std::move(source), archive);
        return handOver(status, archive, reader);
    });
}

// The unique_ptr takes the handle back and deletes it on leaving, together with the archive and
// its source. Null does nothing.
void lumbra_reader_close(LumbraReader* reader) { std::unique_ptr<LumbraReader> closed(reader); }

uint32_t lumbra_reader_entry_count(const LumbraReader* reader) {
    // There is no room for an error code in the result, so a null reader looks like an archive
    // without entries.
    return reader == nullptr ? 0 : reader->archive->entryCount();
}

int lumbra_reader_entry_info(const LumbraReader* reader, uint32_t index, LumbraEntryInfo* info) {
    if (reader == nullptr || info == nullptr) return code(ReaderStatus::badArgument);
    const ArchiveEntry* entry = reader->archive->entry(index);
    if (entry == nullptr) return code(ReaderStatus::noSuchEntry);
    // Starts zeroed, so the bytes of name and extension after the copied lengths stay 0. The
    // caller's struct is then assigned in one go.
    LumbraEntryInfo filled{};
    filled.index = entry->index;
    std::memcpy(filled.name, entry->nameBytes.data(), entry->nameLength);
    std::memcpy(filled.extension, entry->extensionBytes.data(), entry->extensionLength);
    filled.decoded_size = entry->decodedSize;
    filled.stored_size = entry->storedSize;
    filled.encode_type = entry->encodeType;
    filled.has_crc = entry->hasCrc() ? 1 : 0;
    filled.crc = entry->crc;
    filled.last_write_time = entry->lastWriteTime;
    *info = filled;
    return code(ReaderStatus::ok);
}

int lumbra_reader_find(const LumbraReader* reader, const char* name, const char* extension,
                       uint32_t* index) {
    if (reader == nullptr || name == nullptr || extension == nullptr || index == nullptr) {
        return code(ReaderStatus::badArgument);
    }
    return guarded([&] {
        // Both strings end at their first NUL. An entry without an extension is looked up with an
        // empty string, as null has been refused.
        const auto found = reader->archive->find(name, extension);
        if (!found) return ReaderStatus::noSuchEntry;
        *index = *found;
        return ReaderStatus::ok;
    });
}

int lumbra_reader_find_path(const LumbraReader* reader, const char* name_ext, uint32_t* index) {
    if (reader == nullptr || name_ext == nullptr || index == nullptr) return code(ReaderStatus::badArgument);
    return guarded([&] {
        const std::string_view whole(name_ext);
        // Splits at the last dot: "a.b.txt" becomes "a.b" and "txt", and ".cfg" an empty name with
        // "cfg". Without a dot the extension is empty, so "name" and "name." look up the same
        // entry.
        const size_t dot = whole.rfind('.');
        const auto found = dot == std::string_view::npos
                               ? reader->archive->find(whole, {})
                               : reader->archive->find(whole.substr(0, dot), whole.substr(dot + 1));
        if (!found) return ReaderStatus::noSuchEntry;
        *index = *found;
        return ReaderStatus::ok;
    });
}

int lumbra_reader_read(const LumbraReader* reader, uint32_t index, void* buffer, size_t capacity) {
    if (reader == nullptr) return code(ReaderStatus::badArgument);
    const ArchiveEntry* entry = reader->archive->entry(index);
    // Null is allowed for an entry that decodes to nothing. An unknown index passes this test on
    // purpose, so that read() can answer noSuchEntry. Without the test, a null buffer would be
    // reported as bufferTooSmall.
    if (entry != nullptr && buffer == nullptr && entry->decodedSize > 0) return code(ReaderStatus::badArgument);
    return guarded([&] { return reader->archive->read(index, bufferOf(buffer, capacity)); });
}

int lumbra_reader_read_stored(const LumbraReader* reader, uint32_t index, void* buffer,
                              size_t capacity) {
    if (reader == nullptr) return code(ReaderStatus::badArgument);
    const ArchiveEntry* entry = reader->archive->entry(index);
    // The same rule as in lumbra_reader_read(), but measured by storedSize, since the bytes are
    // delivered undecoded.
    if (entry != nullptr && buffer == nullptr && entry->storedSize > 0) return code(ReaderStatus::badArgument);
    return guarded([&] { return reader->archive->readStored(index, bufferOf(buffer, capacity)); });
}

int lumbra_reader_read_stored_part(const LumbraReader* reader, uint32_t index, uint64_t offset,
                                   void* buffer, size_t capacity, size_t* length) {
    // Here a null buffer depends on capacity alone, because a part may be shorter than the entry
    // and a small buffer is no error.
    if (reader == nullptr || length == nullptr || (buffer == nullptr && capacity > 0)) {
        return code(ReaderStatus::badArgument);
    }
    return guarded([&] {
        // A local count keeps *length untouched when the read fails.
        size_t written = 0;
        const ReaderStatus status =
            reader->archive->readStoredPart(index, offset, bufferOf(buffer, capacity), written);
        if (status == ReaderStatus::ok) *length = written;
        return status;
    });
}

int lumbra_reader_verify(const LumbraReader* reader) {
    if (reader == nullptr) return code(ReaderStatus::badArgument);
    // Reads the whole archive and decodes entries, so it costs far more than opening does.
    return guarded([&] { return reader->archive->verify(); });
}

int lumbra_reader_set_decoder(LumbraReader* reader, int32_t encode_type,
                              LumbraReaderDecodeFunction decode, void* context) {
    // A null function is refused and does not count as removal, which has its own call. The
    // decoder table changes here, so no other thread may be using the reader meanwhile.
    if (reader == nullptr || decode == nullptr || !validType(encode_type)) return code(ReaderStatus::badArgument);
    reader->archive->decoders().set(static_cast<uint8_t>(encode_type), {decode, context});
    return code(ReaderStatus::ok);
}

int lumbra_reader_remove_decoder(LumbraReader* reader, int32_t encode_type) {
    if (reader == nullptr || !validType(encode_type)) return code(ReaderStatus::badArgument);
    reader->archive->decoders().remove(static_cast<uint8_t>(encode_type));
    // The answer is the same whether or not a decoder was registered for the type.
    return code(ReaderStatus::ok);
}

// Takes any int, including codes that no function here returns.
const char* lumbra_reader_error_text(int code) { return lumbra::archive::statusText(code); }

}  // extern "C"
