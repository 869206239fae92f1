// How the main window looks, for every view that draws it: the window's place and size, the
// grid's columns, the status line, the font and the save dialog.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool/window/file_list_grid.h"

namespace brimforge::layout {

inline constexpr int32_t kWindowLeft = 192;
inline constexpr int32_t kWindowTop = 107;
// The client area, below the menu bar.
inline constexpr int32_t kClientWidth = 640;
inline constexpr int32_t kClientHeight = 480;

inline constexpr int32_t kStatusBarHeight = 19;
inline constexpr int32_t kGridRowHeight = 16;

struct GridColumn {
    std::u16string_view header;
    int32_t width;
};

inline constexpr std::array<GridColumn, FileListGrid::kColumnCount> kGridColumns{{
    {u"FileFullPath", 344},
    {u"Name", 112},
    {u"Ext", 24},
    {u"Encode", 40},
    {u"CompressionLevel", 96},
    {u"元サイズ", 72},
    {u"格納サイズ", 72},
    {u"更新日時", 120},
}};

// The face the window is drawn in, 12-pixel characters. A view without it picks a face that
// has Japanese characters.
inline constexpr std::u16string_view kFontFace = u"ＭＳ Ｐゴシック";
inline constexpr int32_t kFontPixelHeight = 12;

struct FileFilter {
    std::u16string description;
    std::u16string pattern;
};

// The save dialog's filter text ("description|pattern|description|pattern") as its pairs, in
// order; a description without its pattern is dropped.
std::vector<FileFilter> SplitFileFilter(std::u16string_view filter);

}  // namespace brimforge::layout
