// Hooks a shared library's process attach and detach.
//
// LUMBRA_LIBRARY_ENTRY(attach, detach) runs attach() when the library is loaded into a process
// and detach() when it is unloaded. Thread notifications are turned off where the system has
// them. Use it once per library, at namespace scope, in a source that is always linked.
#pragma once

#if defined(_WIN32)
#include "platform/windows/library_entry_windows.h"
#else
#define LUMBRA_LIBRARY_ENTRY(attach, detach)                   \
    namespace {                                                \
    struct LumbraLibraryEntry {                                \
        LumbraLibraryEntry() { attach(); }                     \
        ~LumbraLibraryEntry() { detach(); }                    \
        LumbraLibraryEntry(const LumbraLibraryEntry&) = delete; \
        LumbraLibraryEntry& operator=(const LumbraLibraryEntry&) = delete; \
    } const lumbraLibraryEntry;                                \
    }
#endif
