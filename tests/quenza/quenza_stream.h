// Quenza data written item by item in any form the format allows, also the forms that the
// encoder never writes: offset 0, lengths 0 and 1, a length byte or two for a short length, an
// offset byte for a near offset.
#pragma once

#include <cstdint>

#include "tests/support/files.h"

namespace lumbra::test {

class QuenzaStream {
public:
    enum class LengthForm { shortest, oneByte, twoBytes };
    enum class OffsetForm { shortest, offsetByte };

    QuenzaStream& literals(const Bytes& bytes);
    QuenzaStream& match(uint32_t length, uint32_t offset,
                        LengthForm lengthForm = LengthForm::shortest,
                        OffsetForm offsetForm = OffsetForm::shortest);

    const Bytes& data() const { return data_; }
    // The sum of the items' lengths: what the length walk counts.
    uint64_t decodedLength() const { return decodedLength_; }

private:
    void startItem(bool isMatch);

    Bytes data_;
    uint64_t decodedLength_ = 0;
    size_t flagWordAt_ = 0;
    uint32_t itemsInGroup_ = 32;  // the next item starts a group
};

}  // namespace lumbra::test
