/*
 * Routes the loader's process attach and detach calls to the library's two hooks; other reasons do
 * nothing, and TRUE is returned throughout because FALSE at attach would fail the load.
 */
#include "platform/windows/library_entry_windows.h"

#include <windows.h>

namespace lumbra::platform::windows {

int handleLibraryEntry(void* module, unsigned long reason, LibraryHook attach,
                       LibraryHook detach) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            DisableThreadLibraryCalls(static_cast<HMODULE>(module));
            attach();
            break;
        case DLL_PROCESS_DETACH:
            detach();
            break;
        default:
            break;
    }
    return TRUE;
}

}  // namespace lumbra::platform::windows
