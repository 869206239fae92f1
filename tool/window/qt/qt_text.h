// The tool's UTF-16 text as Qt's strings and back; both hold the same code units.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace brimforge::qt {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16String(const QString& text) { return text.toStdU16String(); }

}  // namespace brimforge::qt
