/*
 * Runs an OLE drag that offers a list of paths as one CF_HDROP block. DragFilesOut keeps a data
 * object and a drop source on its stack and blocks in DoDragDrop, which asks the source whether to
 * go on, while the target queries the data object and fetches the paths from it. Each fetch builds
 * a new block from the caller's vector, so that vector must stay unchanged until the call returns.
 */
#include "tool/window/win32/file_drag.h"

#include <ole2.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>

#include "platform/windows/windows_text.h"

namespace brimforge::win32 {
namespace {

using lumbra::platform::windows::wideFromUtf16;

// A DROPFILES block: the header, then every path ending in a null, then one more null.
HGLOBAL dropFilesBlock(const std::vector<std::u16string>& paths) {
    std::wstring list;
    for (const std::u16string& path : paths) {
        list += wideFromUtf16(path);
        list += L'\0';
    }
    list += L'\0';
    // For "C:\a" and "C:\b" the list has 5 + 5 + 1 = 11 characters, so the block takes 20 + 22 =
    // 42 bytes.
    const size_t size = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    // GHND gives movable memory, as TYMED_HGLOBAL asks, and zeroes it, so the header fields not
    // set below are 0.
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (block == nullptr) return nullptr;
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    // The offset in bytes from the block's start to the first path.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    return block;
}

constexpr FORMATETC kHDropFormat{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

bool isHDrop(const FORMATETC& format) {
    // tymed is a set of bits: a target may accept several media, and the global block need only be
    // among them.
    return format.cfFormat == CF_HDROP && format.dwAspect == DVASPECT_CONTENT &&
           (format.tymed & TYMED_HGLOBAL) != 0;
}

// Counts its references as COM asks; the drag holds the only outside ones, and the objects
// live on the caller's stack, which outlasts the drag.
template <typename Interface>
class StackObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    // Reaching zero deletes nothing, since the object is not on the heap.
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

private:
    // Starts at 1 for the stack frame that owns the object.
    std::atomic<ULONG> references_{1};
};

class FileListData final : public StackObject<IDataObject> {
public:
    explicit FileListData(const std::vector<std::u16string>& paths) : paths_(paths) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!isHDrop(*format)) return DV_E_FORMATETC;
        HGLOBAL block = dropFilesBlock(paths_);
        if (block == nullptr) return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no release object named, the block belongs to the receiver, which frees it through
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return isHDrop(*format) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC format = kHDropFormat;
        return SHCreateStdEnumFmtEtc(1, &format, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // A reference, not a copy: the vector must outlive this object.
    const std::vector<std::u16string>& paths_;
};

class MouseDropSource final : public StackObject<IDropSource> {
public:
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override {
        if (escapePressed) return DRAGDROP_S_CANCEL;
        // The drop comes once both buttons are up, so drags begun with either button work.
        if (!(keys & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

bool DragFilesOut(const std::vector<std::u16string>& paths) {
    if (paths.empty()) return false;
    FileListData data(paths);
    MouseDropSource source;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
    // A drop on a target that took nothing leaves the effect at none and counts as false, like a
    // cancelled drag.
    return result == DRAGDROP_S_DROP && (effect & DROPEFFECT_COPY) != 0;
}

}  // namespace brimforge::win32
