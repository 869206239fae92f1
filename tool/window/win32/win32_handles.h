// Owners of the Win32 objects the window creates, each released the way its kind must be.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <type_traits>

namespace brimforge::win32 {

template <typename Handle, auto release>
struct HandleRelease {
    void operator()(Handle handle) const { release(handle); }
};

template <typename Handle, auto release>
using UniqueHandle =
    std::unique_ptr<std::remove_pointer_t<Handle>, HandleRelease<Handle, release>>;

using MenuHandle = UniqueHandle<HMENU, DestroyMenu>;
using AcceleratorHandle = UniqueHandle<HACCEL, DestroyAcceleratorTable>;
using FontHandle = UniqueHandle<HFONT, DeleteObject>;
using ImageListHandle = UniqueHandle<HIMAGELIST, ImageList_Destroy>;

}  // namespace brimforge::win32
