// Dragging files out of the window onto the shell: the files offered as CF_HDROP, as a file
// manager offers them, and a copy the only effect, since they lie in a folder of the window's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace brimforge::win32 {

// Runs the drag until the user lets go or cancels; needs OLE on the calling thread. True when
// a target took the files.
bool DragFilesOut(const std::vector<std::u16string>& paths);

}  // namespace brimforge::win32
