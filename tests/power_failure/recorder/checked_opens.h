// The checked variants of open that a _FORTIFY_SOURCE build calls, which the C library's
// headers declare only for such builds.
#pragma once

extern "C" {
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirfd, const char* path, int flags);
int __openat64_2(int dirfd, const char* path, int flags);
}
