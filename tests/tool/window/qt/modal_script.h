// Answers the modal dialogs that a test's actions open, in order, the way a user would: each
// modal window that comes up is handed to the next scripted answer. A modal window nobody
// scripted fails the test and is closed, so that a test never waits for a user.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

namespace lumbra::test {

class ModalScript {
public:
    using Answer = std::function<void(QWidget& modal)>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Then(Answer answer) { answers_.push_back(std::move(answer)); }
    size_t Pending() const { return answers_.size(); }

private:
    void Poll();

    QTimer timer_;
    std::deque<Answer> answers_;
    // Answered and still up: a dialog stays up under the question its answer raised, and is
    // answered again only once it has gone away.
    std::vector<QPointer<QWidget>> answered_;
};

// What a message box showed.
struct ShownMessage {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QWidget* parent = nullptr;
};

// Notes the message box in log and presses one of its buttons.
ModalScript::Answer Press(QMessageBox::StandardButton button, std::vector<ShownMessage>& log);

// What the save dialog showed when it came up.
struct ShownSaveDialog {
    QString title;
    QStringList nameFilters;
    QString defaultSuffix;
    QString proposed;  // the file it proposed, if any
};

// Types path into the save dialog and accepts it, noting the dialog in shown.
ModalScript::Answer SaveAs(const QString& path, ShownSaveDialog& shown);

}  // namespace lumbra::test
