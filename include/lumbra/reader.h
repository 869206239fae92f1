/*
 * LumbraReader: open a Lumbra archive, look its entries up and read them.
 *
 * A game or any other program links this library alone: it decodes the Store, Not and Quenza
 * encode types itself and needs no plug-in folder. An entry of another encode type can still be
 * read as stored, or decoded by a function the caller registers for its type.
 *
 * The rules every function keeps:
 *  - Every int function returns 0 (LUMBRA_READER_OK) on success and one of the positive
 *    LUMBRA_READER_E_ codes otherwise; lumbra_reader_error_text() gives a sentence for each.
 *  - Out cells (the pointers a function writes its results through) are left untouched when a
 *    function fails.
 *  - No function writes past the capacity it is given, or reads outside the archive, whatever
 *    the archive holds. Damaged archives give codes, never a crash.
 *  - The library keeps no global state: every reader stands alone, and two readers may be used
 *    on two threads without any care.
 *  - Paths are UTF-8 on every system.
 *
 * Usable from C99 and C++.
 */
#ifndef LUMBRA_READER_H
#define LUMBRA_READER_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define LUMBRA_READER_API
#elif defined(LUMBRA_READER_BUILDING)
#define LUMBRA_READER_API __attribute__((visibility("default")))
#else
#define LUMBRA_READER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface: the major number changes only when a program built against
 * an older header would break. */
#define LUMBRA_READER_VERSION_MAJOR 1
#define LUMBRA_READER_VERSION_MINOR 0
#define LUMBRA_READER_VERSION_NUMBER (LUMBRA_READER_VERSION_MAJOR * 100 + LUMBRA_READER_VERSION_MINOR)

/* The result codes. */
#define LUMBRA_READER_OK 0
#define LUMBRA_READER_E_CANNOT_OPEN 1     /* the file cannot be opened (or mapped) */
#define LUMBRA_READER_E_NOT_AN_ARCHIVE 2  /* too short, or no "Lumbra" at its start */
#define LUMBRA_READER_E_DAMAGED 3         /* the header, table or data area breaks the layout */
#define LUMBRA_READER_E_CRC_MISMATCH 4    /* stored bytes or the whole file fail their CRC-16 */
#define LUMBRA_READER_E_BAD_DATA 5        /* the stored bytes do not decode to the recorded size */
#define LUMBRA_READER_E_NO_DECODER 6      /* no decoder is registered for the entry's encode type */
#define LUMBRA_READER_E_BUFFER_TOO_SMALL 7 /* capacity is less than the bytes to write */
#define LUMBRA_READER_E_NO_SUCH_ENTRY 8   /* no entry has that index or name */
#define LUMBRA_READER_E_BAD_ARGUMENT 9    /* a null pointer, or a value outside the allowed ones */
#define LUMBRA_READER_E_OUT_OF_MEMORY 10  /* memory for the entry table, the names or a decode ran out */
#define LUMBRA_READER_E_READ_FAILED 11    /* the file could not be read although it was open */

/* The encode types of the format. */
#define LUMBRA_READER_STORE 0
#define LUMBRA_READER_QUENZA 1
#define LUMBRA_READER_FENNICK 2
#define LUMBRA_READER_NOT 3

typedef struct LumbraReader LumbraReader;

typedef struct LumbraEntryInfo {
    uint32_t index;            /* position in the archive, from 0 */
    char name[22];             /* stored name bytes (archive code page), NUL-terminated */
    char extension[4];         /* stored extension bytes, NUL-terminated */
    uint32_t decoded_size;
    uint32_t stored_size;
    int32_t encode_type;       /* 0 Store, 1 Quenza, 2 Fennick, 3 Not, or any other */
    int32_t has_crc;           /* 1 when the record holds a CRC-16 of the stored bytes */
    uint16_t crc;
    uint64_t last_write_time;  /* 100 ns units since 1601-01-01 UTC */
} LumbraEntryInfo;

/* The version of the library that is linked, as LUMBRA_READER_VERSION_NUMBER; a program can
 * compare it with the header it was built against. */
LUMBRA_READER_API int lumbra_reader_version(void);

/* Opens the archive at path (UTF-8) and stores a new reader in *reader.
 * Reads the header and the entry table (at the end of the file) and checks the layout: the
 * file's length against the header, and each entry's data inside the data area where the
 * packer puts it. The data area itself is not read; lumbra_reader_verify() reads it.
 * Fails with CANNOT_OPEN, NOT_AN_ARCHIVE, DAMAGED, OUT_OF_MEMORY or BAD_ARGUMENT (a null
 * pointer). Memory use is bounded by the size of the entry table. The file stays open until
 * lumbra_reader_close(), mapped read-only where the address space allows: it must not shrink
 * meanwhile (on Linux a mapped file that shrinks ends the program with SIGBUS). A file that
 * cannot be mapped (a 32-bit process and a very large file) is read with positioned reads. */
LUMBRA_READER_API int lumbra_reader_open(const char *path, LumbraReader **reader);

/* As lumbra_reader_open(), on size bytes at data. The bytes stay the caller's: they are not
 * copied and must outlive the reader, unchanged. data may be null only when size is 0. */
LUMBRA_READER_API int lumbra_reader_open_memory(const void *data, size_t size,
                                                LumbraReader **reader);

/* Closes the reader and frees everything it holds. A null reader is fine. */
LUMBRA_READER_API void lumbra_reader_close(LumbraReader *reader);

/* The number of entries; 0 for a null reader. */
LUMBRA_READER_API uint32_t lumbra_reader_entry_count(const LumbraReader *reader);

/* Fills *info with the record of the entry at index (from 0).
 * Fails with NO_SUCH_ENTRY for an index past the last entry, BAD_ARGUMENT for a null pointer. */
LUMBRA_READER_API int lumbra_reader_entry_info(const LumbraReader *reader, uint32_t index,
                                               LumbraEntryInfo *info);

/* Stores in *index the first entry, in archive order, whose name and extension equal the
 * given ones (stored bytes of the archive code page, NUL-terminated) when letter case is
 * ignored as the packing tool ignores it: the letters a Japanese code page holds in two cases,
 * in the archive code page of this system (CP932 unless LUMBRA_CODEPAGE names another; the ANSI
 * code page on Windows). An empty extension finds entries without one. A table built at open
 * makes this O(1) on average.
 * Fails with NO_SUCH_ENTRY, or BAD_ARGUMENT for a null pointer. */
LUMBRA_READER_API int lumbra_reader_find(const LumbraReader *reader, const char *name,
                                         const char *extension, uint32_t *index);

/* As lumbra_reader_find() with one text "name.ext", split at its last dot ("name" alone: an
 * entry without extension). */
LUMBRA_READER_API int lumbra_reader_find_path(const LumbraReader *reader, const char *name_ext,
                                              uint32_t *index);

/* Writes exactly the entry's decoded_size bytes to buffer. The entry's CRC-16 is checked first
 * where it has one, then its stored bytes are decoded by the decoder of its encode type.
 * Allocates nothing, unless the file could not be mapped: the stored bytes are then read into
 * memory of their own first. Fails with NO_SUCH_ENTRY, BUFFER_TOO_SMALL (capacity < decoded_size),
 * CRC_MISMATCH, NO_DECODER, BAD_DATA, READ_FAILED, OUT_OF_MEMORY (an unmapped file) or
 * BAD_ARGUMENT (a null reader, or a null buffer for a non-empty entry). On failure the buffer
 * may hold part of the output, but nothing beyond capacity. */
LUMBRA_READER_API int lumbra_reader_read(const LumbraReader *reader, uint32_t index, void *buffer,
                                         size_t capacity);

/* Writes the entry's stored_size stored bytes to buffer as they are, after checking its CRC-16
 * where it has one. Fails as lumbra_reader_read() does, NO_DECODER and BAD_DATA aside. */
LUMBRA_READER_API int lumbra_reader_read_stored(const LumbraReader *reader, uint32_t index,
                                                void *buffer, size_t capacity);

/* Writes the stored bytes from offset on (at most capacity of them) to buffer, and their count
 * to *length: a read in pieces, for entries too large for one buffer. No CRC is checked (it
 * covers the whole entry: lumbra_reader_verify() or one lumbra_reader_read_stored() checks it).
 * An offset at or past stored_size writes 0 bytes. Fails with NO_SUCH_ENTRY, READ_FAILED or
 * BAD_ARGUMENT. */
LUMBRA_READER_API int lumbra_reader_read_stored_part(const LumbraReader *reader, uint32_t index,
                                                     uint64_t offset, void *buffer,
                                                     size_t capacity, size_t *length);

/* Checks the whole archive as the `lumbra test` command does: the layout, the zero fill of the
 * records and of the data area, the flag and kind bytes, every entry's CRC-16, the closing
 * CRC-16, and that every entry decodes (an entry without a decoder is not decoded). Reads the
 * whole file once and decodes each entry into memory of its own, which the built-in decoders
 * allocate only once the stored bytes show that they decode to the recorded size.
 * Returns the code of the first kind of fault found, in the order: READ_FAILED, DAMAGED,
 * CRC_MISMATCH, BAD_DATA, OUT_OF_MEMORY; BAD_ARGUMENT for a null reader. */
LUMBRA_READER_API int lumbra_reader_verify(const LumbraReader *reader);

/* A decoder of one encode type. It must write exactly decoded_size bytes to decoded from the
 * stored_size bytes at stored and return 0, or return a non-zero value when the data does not
 * decode (the reader then gives BAD_DATA). It must neither read nor write outside the two
 * buffers. It may be called from several threads at once when the reader is. */
typedef int (*LumbraReaderDecodeFunction)(void *context, int32_t encode_type, const void *stored,
                                          size_t stored_size, void *decoded, size_t decoded_size);

/* Makes decode (with its context) the decoder of encode_type (0 to 255) for this reader, in
 * place of the built-in one or a registered one. Not to be called while another thread uses
 * the reader. Fails with BAD_ARGUMENT for a null reader or decode, or a type outside 0-255. */
LUMBRA_READER_API int lumbra_reader_set_decoder(LumbraReader *reader, int32_t encode_type,
                                                LumbraReaderDecodeFunction decode, void *context);

/* Leaves encode_type (0 to 255) without a decoder for this reader, built-in ones included: its
 * entries then give NO_DECODER from lumbra_reader_read() and can still be read as stored. Not
 * to be called while another thread uses the reader. Fails with BAD_ARGUMENT as
 * lumbra_reader_set_decoder() does. */
LUMBRA_READER_API int lumbra_reader_remove_decoder(LumbraReader *reader, int32_t encode_type);

/* An English sentence for a result code ("Unknown error code." for a code not listed above).
 * The text is static: it is never freed and never changes. */
LUMBRA_READER_API const char *lumbra_reader_error_text(int code);

#ifdef __cplusplus
}
#endif

#endif /* LUMBRA_READER_H */
