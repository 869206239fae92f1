/*
 * Shows a message in a Windows message box and translates the button pressed into an answer, with
 * the console backend as the fallback.
 */
#include "tool/win32/Win32MessageBackend.h"

#include <windows.h>

#include <string>

#include "tool/StartupMessages.h"

namespace brimforge::win32 {
namespace {

UINT iconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return MB_ICONERROR;
        case MessageIcon::Warning: return MB_ICONWARNING;
        case MessageIcon::Question: return MB_ICONQUESTION;
        case MessageIcon::Information: return MB_ICONINFORMATION;
    }
    // A value outside the enumeration gets a box without an icon.
    return 0;
}

// wchar_t holds one UTF-16 code unit on Windows, so the units are copied one by one without
// conversion.
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

MessageAnswer Win32MessageBackend::Show(const Message& message) {
    const UINT buttons = message.buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    const int answer = MessageBoxW(static_cast<HWND>(message.owner), wide(message.text).c_str(),
                                   wide(message.caption).c_str(), iconStyle(message.icon) | buttons);
    switch (answer) {
        case IDOK: return MessageAnswer::Ok;
        case IDYES: return MessageAnswer::Yes;
        case IDNO: return MessageAnswer::No;
        // MessageBoxW returns 0 when it cannot show the box; the message then goes to console_,
        // whose answer is returned.
        default: return console_.Show(message);
    }
}

}  // namespace brimforge::win32

namespace brimforge {

std::shared_ptr<MessageBackend> StartupMessageBackend() {
    return std::make_shared<win32::Win32MessageBackend>();
}

}  // namespace brimforge
