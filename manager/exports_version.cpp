// LB_: the manager's own interface version word.
#include "common/interface_version.h"
#include "lumbra/manager.h"

namespace {

// The order is interface number, stable, year, month, day, revision, so this reads as interface 2
// of 30 March 2008.
constexpr lumbra::InterfaceVersionFields kManagerVersion{2, 0, 2008, 3, 30, 0};
constexpr uint32_t kAcceptedInterface = 2;

}  // namespace

LUMBRA_API(int32_t) LB_GetInterfaceVersion(uint32_t* result, uint32_t /*reserved*/) {
    return lumbra::storeInterfaceVersion(result, kManagerVersion);
}

LUMBRA_API(int32_t) LB_VerifyInterfaceVersion(uint32_t word, uint32_t /*reserved*/) {
    // Only the interface number counts: a word built for interface 2 with another date or revision
    // passes, and one for interface 3 fails.
    return lumbra::interfaceNumberOf(word) == kAcceptedInterface ? 1 : 0;
}

LUMBRA_API(int32_t)
LB_MakeInterfaceVersion(uint32_t* result, uint32_t /*reserved*/, uint32_t interfaceNumber,
                        uint32_t stable, uint32_t year, uint32_t month, uint32_t day,
                        uint32_t revision) {
    return lumbra::storeInterfaceVersion(result,
                                         {interfaceNumber, stable, year, month, day, revision});
}
