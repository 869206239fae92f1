/* Lists an archive and writes one of its entries to standard output:
 *
 *   show_entry ARCHIVE [NAME.EXT]
 *
 * The listing goes to standard error when an entry is written, so that the entry's bytes stand
 * alone on standard output. Exit 0 on success, 1 when the archive or the entry cannot be read,
 * 2 on a usage error. */
#include <stdio.h>
#include <stdlib.h>

#include <lumbra/reader.h>

static int fail(const char *what, int code) {
    fprintf(stderr, "show_entry: %s: %s\n", what, lumbra_reader_error_text(code));
    return 1;
}

static void list(const LumbraReader *reader, FILE *out) {
    uint32_t count = lumbra_reader_entry_count(reader);
    uint32_t i;
    for (i = 0; i < count; ++i) {
        LumbraEntryInfo info;
        if (lumbra_reader_entry_info(reader, i, &info) != LUMBRA_READER_OK) continue;
        fprintf(out, "%3u  %-21s %-3s  %10lu -> %10lu  type %d\n", (unsigned)info.index, info.name,
                info.extension, (unsigned long)info.stored_size, (unsigned long)info.decoded_size,
                (int)info.encode_type);
    }
}

static int show(const LumbraReader *reader, const char *name_ext) {
    uint32_t index;
    LumbraEntryInfo info;
    unsigned char *bytes;
    int code = lumbra_reader_find_path(reader, name_ext, &index);
    if (code != LUMBRA_READER_OK) return fail(name_ext, code);
    code = lumbra_reader_entry_info(reader, index, &info);
    if (code != LUMBRA_READER_OK) return fail(name_ext, code);
    /* One byte more than needed, so that an empty entry still gets a real buffer. */
    bytes = (unsigned char *)malloc((size_t)info.decoded_size + 1);
    if (bytes == NULL) return fail(name_ext, LUMBRA_READER_E_OUT_OF_MEMORY);
    code = lumbra_reader_read(reader, index, bytes, (size_t)info.decoded_size + 1);
    if (code == LUMBRA_READER_OK && fwrite(bytes, 1, info.decoded_size, stdout) != info.decoded_size) {
        code = LUMBRA_READER_E_READ_FAILED;
    }
    free(bytes);
    return code == LUMBRA_READER_OK ? 0 : fail(name_ext, code);
}

int main(int argc, char **argv) {
    LumbraReader *reader = NULL;
    int code;
    int result;
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: show_entry ARCHIVE [NAME.EXT]\n");
        return 2;
    }
    code = lumbra_reader_open(argv[1], &reader);
    if (code != LUMBRA_READER_OK) return fail(argv[1], code);
    list(reader, argc == 3 ? stderr : stdout);
    result = argc == 3 ? show(reader, argv[2]) : 0;
    lumbra_reader_close(reader);
    return result;
}
