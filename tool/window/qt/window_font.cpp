#include "tool/window/qt/window_font.h"

#include <QFontDatabase>

#include "tool/window/main_form_layout.h"
#include "tool/window/qt/qt_text.h"

namespace brimforge::qt {
namespace {

// Proportional gothic faces first, as the named face is one.
const QStringList& knownJapaneseFaces() {
    static const QStringList faces{
        QStringLiteral("IPAPGothic"),      QStringLiteral("IPAexGothic"),
        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic"),
        QStringLiteral("TakaoPGothic"),    QStringLiteral("IPAGothic"),
    };
    return faces;
}

}  // namespace

QStringList WindowFontFamilies(const QStringList& installed, const QStringList& installedJapanese) {
    const QString named = ToQString(layout::kFontFace);
    if (installed.contains(named)) return {named};
    QStringList families;
    for (const QString& face : knownJapaneseFaces()) {
        if (installed.contains(face)) families << face;
    }
    if (families.isEmpty() && !installedJapanese.isEmpty()) families << installedJapanese.front();
    // The named face stays last, for a system that knows it under an alias.
    families << named;
    return families;
}

QFont WindowFont() {
    QFont font;
    font.setFamilies(WindowFontFamilies(QFontDatabase::families(),
                                        QFontDatabase::families(QFontDatabase::Japanese)));
    font.setPixelSize(layout::kFontPixelHeight);
    return font;
}

}  // namespace brimforge::qt
