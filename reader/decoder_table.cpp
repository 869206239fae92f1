/*
 * Fills three slots with the built-in decoders, which take no context; the other slots keep a null
 * function.
 */
#include "reader/decoder_table.h"

#include "reader/builtin_decoders.h"

namespace lumbra::archive {

DecoderTable::DecoderTable() {
    decoders_[LUMBRA_READER_STORE] = {decodeStore, nullptr};
    decoders_[LUMBRA_READER_QUENZA] = {decodeQuenza, nullptr};
    decoders_[LUMBRA_READER_NOT] = {decodeNot, nullptr};
}

}  // namespace lumbra::archive
