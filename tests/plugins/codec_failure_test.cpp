// What the shared exports make of a codec that throws: a failed request, never an exception
// into the caller.
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/plugin_library.h"

namespace lumbra::test {
namespace {

TEST(CodecFailure, AThrowingCodecFailsEachRequestInsteadOfThrowing) {
    PluginLibrary plugin = PluginLibrary::open(fixturePlugin("throwing-codec/FixtureThrowingCodec"));
    const Bytes source = bytesOf("abc");
    Bytes out(16);
    uint32_t length = static_cast<uint32_t>(out.size());

    EXPECT_EQ(plugin.call.encode(1, 5, source.data(), 3, out.data(), &length, nullptr, 0), 0);
    EXPECT_EQ(plugin.call.getDecodedLength(1, source.data(), 3, &length), 0);
    EXPECT_EQ(plugin.call.decode(1, source.data(), 3, out.data(), &length, nullptr, 0), 0);
}

}  // namespace
}  // namespace lumbra::test
