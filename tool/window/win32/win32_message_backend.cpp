/*
 * Shows a message in a system message box and translates the pressed button into a MessageAnswer.
 * A result other than OK, Yes or No passes the same message to console_, whose answer is returned
 * instead.
 */
#include "tool/window/win32/win32_message_backend.h"

#include <windows.h>

#include <string>

#include "platform/windows/windows_text.h"
#include "tool/messages/startup_messages.h"

namespace brimforge::win32 {
namespace {

UINT iconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return MB_ICONERROR;
        case MessageIcon::Warning: return MB_ICONWARNING;
        case MessageIcon::Question: return MB_ICONQUESTION;
        case MessageIcon::Information: return MB_ICONINFORMATION;
    }
    // Reached only by a value outside the cases above; the box then has no icon.
    return 0;
}

}  // namespace

MessageAnswer Win32MessageBackend::Show(const Message& message) {
    const UINT buttons = message.buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    using lumbra::platform::windows::wideFromUtf16;
    const int answer = MessageBoxW(static_cast<HWND>(message.owner), wideFromUtf16(message.text).c_str(),
                                   wideFromUtf16(message.caption).c_str(), iconStyle(message.icon) | buttons);
    switch (answer) {
        case IDOK: return MessageAnswer::Ok;
        case IDYES: return MessageAnswer::Yes;
        case IDNO: return MessageAnswer::No;
        // MessageBoxW returns 0 when it cannot show the box, so the message still goes to
        // console_.
        default: return console_.Show(message);
    }
}

}  // namespace brimforge::win32

namespace brimforge {

std::shared_ptr<MessageBackend> StartupMessageBackend() {
    return std::make_shared<win32::Win32MessageBackend>();
}

}  // namespace brimforge
