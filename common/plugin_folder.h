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

// A plug-in directory named in a settings file, taken relative to that file's folder unless
// it is absolute. settingsFile is the file's path as it was opened; a bare file name lies in
// the current folder, which the user then named by giving it.
std::u16string pluginDirectoryNamedBy(std::u16string_view settingsFile,
                                      std::u16string_view directory);

// True for "/x", "\x" and "C:..." (a drive names a place of its own, whatever follows).
bool isAbsolutePath(std::u16string_view path);

}  // namespace lumbra
