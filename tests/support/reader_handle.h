// An archive opened through the reader library's C interface, closed however the code that
// holds it ends: by returning, by a failed assertion or by an exception.
#pragma once

#include <memory>

#include "lumbra/reader.h"

namespace lumbra::test {

struct ReaderCloser {
    void operator()(LumbraReader* reader) const { lumbra_reader_close(reader); }
};
using Reader = std::unique_ptr<LumbraReader, ReaderCloser>;

}  // namespace lumbra::test
