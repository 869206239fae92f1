// Where the programs take their codec plug-ins from. Plug-ins are code, so no default ever
// points at the current folder: that folder may belong to someone else (an unpacked mod).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumbra {

// The folder name of the plug-ins beside a program, with its separator.
inline constexpr std::u16string_view kPluginFolderName = u"LumbraManagerPlugin/";

// The program's own plug-in folder, ending in a separator: LumbraManagerPlugin/ beside the
// program when that folder exists (the build tree, the Windows layout), else the installed
// plug-in folder found relative to the program, so that a copied or DESTDIR tree works too.
// nullopt when the system does not tell where the program is.
std::optional<std::u16string> programPluginDirectory();

// Whose rules say where a path leads: the programs run by Windows' rules there and by POSIX's
// elsewhere, and tests check either on every system.
enum class PathRules { windows, posix };
#if defined(_WIN32)
inline constexpr PathRules kSystemPathRules = PathRules::windows;
#else
inline constexpr PathRules kSystemPathRules = PathRules::posix;
#endif

// A plug-in directory named in a settings file, taken relative to that file's folder unless
// it is absolute. Under Windows' rules "C:x" (drive C's current folder) and "\x" (the current
// drive's root) depend on the current folders too, so they are taken relative to that file's
// folder as well, without the drive or the leading separator. settingsFile is the file's path
// as it was opened; a bare file name lies in the current folder, which the user then named by
// giving it.
std::u16string pluginDirectoryNamedBy(std::u16string_view settingsFile, std::u16string_view directory,
                                      PathRules rules = kSystemPathRules);

// Whether path leads to one place whatever the current folder and drive: under Windows' rules
// "C:\x", "C:/x" and "\\server\share", under POSIX's a path that starts with a separator.
bool isAbsolutePath(std::u16string_view path, PathRules rules = kSystemPathRules);

}  // namespace lumbra
