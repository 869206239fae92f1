// Checks RotateEncode against the plug-in contract of lumbra/plugin.h, without the manager:
// the codec sources are linked in directly. `ctest` in the build folder runs it.
#include <lumbra/plugin.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

int32_t LUMBRA_CALL stopAtOnce(uintptr_t, uint32_t, uint32_t) { return 0; }

int32_t LUMBRA_CALL countCalls(uintptr_t data, uint32_t, uint32_t) {
    ++*reinterpret_cast<int*>(data);
    return 1;
}

}  // namespace

int main() {
    const std::vector<uint8_t> plain{0x00, 0x01, 0x80, 0xFF, 'a', 'b', 'c'};
    const auto size = static_cast<uint32_t>(plain.size());
    std::vector<uint8_t> encoded(plain.size()), decoded(plain.size());

    // Round trip, with the progress reports of a one-pass codec: before and after.
    int calls = 0;
    uint32_t length = size;
    check(LBMP_Encode(7, 0, plain.data(), size, encoded.data(), &length, countCalls,
                      reinterpret_cast<uintptr_t>(&calls)) == 1, "encode");
    check(length == size && encoded != plain && calls == 2, "encode output and reports");
    length = size;
    check(LBMP_Decode(7, encoded.data(), size, decoded.data(), &length, nullptr, 0) == 1, "decode");
    check(length == size && decoded == plain, "decode gives the plain bytes back");

    // Refusals come before any write: other types and levels, a null length cell.
    uint32_t untouched = 12345;
    check(LBMP_Encode(7, 1, plain.data(), size, encoded.data(), &untouched, nullptr, 0) == 0 &&
              untouched == 12345, "a level not in the table is refused untouched");
    check(LBMP_Decode(3, encoded.data(), size, decoded.data(), &untouched, nullptr, 0) == 0 &&
              untouched == 12345, "a decode type not in the table is refused untouched");
    check(LBMP_GetMaximumEncodedLength(1, 0, size, &untouched) == 0 && untouched == 12345,
          "another codec's pair gets no maximum length");
    check(LBMP_Encode(7, 0, plain.data(), size, encoded.data(), nullptr, nullptr, 0) == 0,
          "a null length cell fails");

    // Length 0 succeeds without looking at the buffers; otherwise null buffers fail.
    length = 99;
    check(LBMP_Encode(7, 0, nullptr, 0, nullptr, &length, nullptr, 0) == 1 && length == 0,
          "an empty source succeeds with length 0");
    length = size;
    check(LBMP_Decode(7, nullptr, size, decoded.data(), &length, nullptr, 0) == 0,
          "a null source fails");

    // A destination one byte short fails before the first report.
    calls = 0;
    length = size - 1;
    check(LBMP_Encode(7, 0, plain.data(), size, encoded.data(), &length, countCalls,
                      reinterpret_cast<uintptr_t>(&calls)) == 0 && calls == 0 && length == size - 1,
          "a short destination fails before any report");
    length = size;
    check(LBMP_Encode(7, 0, plain.data(), size, encoded.data(), &length, stopAtOnce, 0) == 0 &&
              length == size, "a callback that stops at once fails the call");

    // The tables and the version word that the manager checks when it loads the plug-in.
    const LBMP_EncodePair* pairs = nullptr;
    uint32_t count = 0;
    check(LBMP_GetSupportedEncodeType(&pairs, &count) == 1 && count == 1 && pairs[0].encodeType == 7,
          "encode table");
    check(LBMP_GetSupportedEncodeType(nullptr, nullptr) == 1, "table queries take null cells");
    uint32_t word = 0;
    check(LBMP_MakeInterfaceVersion(&word, 0, 0, 1, 2008, 3, 27, 0) == 1 &&
              LBMP_VerifyInterfaceVersion(word, 0) == 1, "accepts the manager's interface 0 word");
    check(LBMP_VerifyInterfaceVersion(2u << 25, 0) == 0, "refuses another interface number");
    check(LBMP_MakeInterfaceVersion(&word, 0, 0, 1, 4096, 1, 1, 0) == 0, "year 4096 is refused");

    std::printf("%s\n", failures == 0 ? "RotateEncode keeps the plug-in contract" : "contract broken");
    return failures == 0 ? 0 : 1;
}
