/*
 * Maps a tool message onto one QMessageBox and the button that closed it back onto the tool's
 * answer. Show blocks in the box's own event loop until the user has answered.
 */
#include "tool/window/qt/qt_message_backend.h"

#include <QMessageBox>
#include <QWidget>

#include "tool/window/qt/qt_text.h"

namespace brimforge::qt {
namespace {

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return QMessageBox::Critical;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::Information: return QMessageBox::Information;
    }
    // Reached only by a value outside the enumerators above.
    return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer QtMessageBackend::Show(const Message& message) {
    QString text = ToQString(message.text);
    // "a\r\nb" becomes "a\nb", so no carriage return is left in the shown text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const bool question = message.buttons == MessageButtons::YesNo;
    QMessageBox box(iconOf(message.icon), ToQString(message.caption), text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    static_cast<QWidget*>(message.owner));
    // A path may hold "<" or "&": the text is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    // With a single button there is nothing to tell apart: however the box is closed, the answer
    // is Ok.
    if (!question) {
        box.exec();
        return MessageAnswer::Ok;
    }
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);  // closing the box declines
    return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

}  // namespace brimforge::qt
