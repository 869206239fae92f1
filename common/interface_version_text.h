// The text form of an interface version word, as the toolchain shows it to people.
#pragma once

#include <cstdint>
#include <string>

namespace lumbra {

// "Interface.%u %s %.4u/%.2u/%.2u (%u)": interface number and revision counted from 1 (the
// word counts them from 0), "Stable" or "Test", then the date. Bit 31 is ignored and the
// fields are shown as stored, without range checks.
std::string formatInterfaceVersion(uint32_t word);

}  // namespace lumbra
