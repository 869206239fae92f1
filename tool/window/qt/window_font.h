// The main window's font: the named face at 12 pixels, or a face with Japanese characters
// where the named one is missing, so that no text shows as empty boxes.
#pragma once

#include <QFont>
#include <QStringList>

namespace brimforge::qt {

// The families to ask for, best first, given the families the system has: the named face when
// present, else the known Japanese faces present, else any face that has Japanese characters.
QStringList WindowFontFamilies(const QStringList& installed, const QStringList& installedJapanese);

QFont WindowFont();

}  // namespace brimforge::qt
