// The loaded codec plug-ins as a reader's decoders, so that what lumbra decodes through the
// reader library is decoded by the plug-ins, as everything else it decodes.
#pragma once

#include "reader/decoder_table.h"

namespace lumbra::cli {

// Every encode type that a loaded plug-in decodes is decoded through the manager's any index;
// every other type, built-in ones included, has no decoder. The plug-ins must stay loaded while
// the table is used.
void usePluginDecoders(archive::DecoderTable& decoders);

}  // namespace lumbra::cli
