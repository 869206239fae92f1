#include "tests/tool/window/qt/modal_script.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <algorithm>

namespace lumbra::test {

ModalScript::ModalScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

ModalScript::~ModalScript() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answer(s) found no dialog";
}

void ModalScript::Poll() {
    std::erase_if(answered_, [](const QPointer<QWidget>& widget) { return !widget || !widget->isVisible(); });
    QWidget* modal = QApplication::activeModalWidget();
    const auto isModal = [modal](const QPointer<QWidget>& widget) { return widget == modal; };
    if (modal == nullptr || !modal->isVisible() || std::ranges::any_of(answered_, isModal)) return;
    answered_.emplace_back(modal);
    if (answers_.empty()) {
        ADD_FAILURE() << "a modal window nobody scripted an answer for: "
                      << modal->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(*modal);
}

ModalScript::Answer Press(QMessageBox::StandardButton button, std::vector<ShownMessage>& log) {
    return [button, &log](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr) << "expected a message box, found " << modal.metaObject()->className();
        log.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                       box->parentWidget()});
        QAbstractButton* pressed = box->button(button);
        ASSERT_NE(pressed, nullptr) << "the box has no such button";
        // Pressed once the poll has returned, as a click would come from the event loop.
        QMetaObject::invokeMethod(pressed, &QAbstractButton::click, Qt::QueuedConnection);
    };
}

ModalScript::Answer SaveAs(const QString& path, ShownSaveDialog& shown) {
    return [path, &shown](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        ASSERT_NE(dialog, nullptr) << "expected the save dialog, found " << modal.metaObject()->className();
        shown = {dialog->windowTitle(), dialog->nameFilters(), dialog->defaultSuffix(),
                 dialog->selectedFiles().value(0)};
        // Typed into the name field, as a user does; the dialog's own selectFile leaves a
        // field that has the focus alone.
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nameField, nullptr) << "Qt's save dialog has no name field";
        nameField->setText(path);
        // Accepted from the event loop, so that a question it asks (overwrite?) is answered by
        // the next scripted answer.
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    };
}

}  // namespace lumbra::test
