// LUMBRA_LIBRARY_ENTRY on Windows: the library's DllMain. Included by platform/library_entry.h.
//
// The C runtime has built the library's static objects before DllMain sees the process attach
// and destroys them only after DllMain has seen the detach, so the hooks may use them.
#pragma once

namespace lumbra::platform::windows {

using LibraryHook = void (*)();

// What DllMain does: at process attach, turns off the thread notifications and runs attach;
// at process detach runs detach. Always reports success. The arguments are DllMain's own.
int handleLibraryEntry(void* module, unsigned long reason, LibraryHook attach,
                       LibraryHook detach);

}  // namespace lumbra::platform::windows

// DllMain's own signature (HINSTANCE, DWORD, LPVOID; WINAPI), spelled without <windows.h> so
// that only the platform layer includes it.
#define LUMBRA_LIBRARY_ENTRY(attach, detach)                                                   \
    extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* /*reserved*/) { \
        return ::lumbra::platform::windows::handleLibraryEntry(module, reason, attach, detach); \
    }
