// The manager's three process-wide objects and their tie to the library's life in the process.
//
// They live together in this one file so that their order is fixed: they exist before the
// attach hook runs, and the detach hook empties them before any of them is destroyed.
#include "manager/hash_slots.h"
#include "manager/packer.h"
#include "manager/plugin_registry.h"
#include "platform/library_entry.h"

namespace lumbra::manager {
namespace {

HashSlots gHashSlots;
PluginRegistry gPluginRegistry;
Packer gPacker;

void onAttach() {}

void onDetach() {
    gPluginRegistry.unload();
    gPacker.destroy();
}

}  // namespace

HashSlots& hashSlots() { return gHashSlots; }
PluginRegistry& pluginRegistry() { return gPluginRegistry; }
Packer& packer() { return gPacker; }

}  // namespace lumbra::manager

LUMBRA_LIBRARY_ENTRY(lumbra::manager::onAttach, lumbra::manager::onDetach)
