/*
 * Binary conventions shared by the manager library and every codec plug-in.
 *
 * Every exported function is a plain C function with the LUMBRA_CALL calling convention:
 * __stdcall on 32-bit Windows (what the shipped binaries and existing callers expect), the
 * platform default everywhere else. Counts, sizes, types and results are 32 bits on every
 * target; pointers and callback user data are pointer-sized.
 */
#ifndef LUMBRA_ABI_H
#define LUMBRA_ABI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define LUMBRA_CALL __stdcall
#else
#define LUMBRA_CALL
#endif

/* Set by the build of a library that exports these functions; callers leave it undefined.
 * On Windows the shipped libraries list their exports, with the fixed ordinals, in a
 * module-definition file and are built with LUMBRA_EXPORTS_LISTED: marking the functions as
 * well would be a second, competing list. */
#if defined(_WIN32)
#if defined(LUMBRA_BUILDING_LIBRARY) && !defined(LUMBRA_EXPORTS_LISTED)
#define LUMBRA_EXPORT __declspec(dllexport)
#else
#define LUMBRA_EXPORT
#endif
#else
#if defined(LUMBRA_BUILDING_LIBRARY)
#define LUMBRA_EXPORT __attribute__((visibility("default")))
#else
#define LUMBRA_EXPORT
#endif
#endif

#ifdef __cplusplus
#define LUMBRA_EXTERN_C extern "C"
#else
#define LUMBRA_EXTERN_C
#endif

#define LUMBRA_API(ret) LUMBRA_EXTERN_C LUMBRA_EXPORT ret LUMBRA_CALL

/* UTF-16 text of the "W" functions: the same code units on every target. */
#ifdef __cplusplus
typedef char16_t LB_WCHAR;
#else
#include <uchar.h>
typedef char16_t LB_WCHAR;
#endif

#endif
