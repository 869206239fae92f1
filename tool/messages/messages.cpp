/*
 * Joins the fixed texts of messages.h with names, paths and failures. Message texts break lines
 * with CR LF, which FormatConsoleMessage turns into line ends; consoleUnknownCodePage ends with a
 * bare LF because RunProgram writes it directly.
 */
#include "tool/messages/messages.h"

#include "common/terminal_text.h"
#include "platform/utf16.h"

namespace brimforge::text {

std::u16string usageText(std::u16string_view programFileName) {
    std::u16string usage = u"Usage: ";
    usage += programFileName;
    usage += u" -list \"list.txt\" [-out \"song.pak\"] [-ini \"config.ini\"]\r\n\r\n";
    usage += kUsageInvalidParameters;
    usage += u"\r\n";
    usage += kUsageSwitchingToWindow;
    return usage;
}

// failure must not already end with the sentence of kBuildAborted, as kEncodeFailed does, or it
// would appear twice; kFileOpenFailed fits.
std::u16string fileFailure(std::u16string_view path, std::u16string_view failure) {
    std::u16string message(path);
    message += u"\r\n";
    message += failure;
    message += u"\r\n";
    message += kBuildAborted;
    return message;
}

std::u16string consoleUnknownCodePage(std::string_view codePage) {
    std::u16string line = u"brimforge: LUMBRA_CODEPAGE names \"";
    // Escaped while still bytes, so that a value that is no valid UTF-8 reaches the conversion as
    // plain text.
    line += lumbra::platform::utf8ToUtf16(lumbra::terminalText(codePage));
    line += u"\", which is not an encoding this system knows (any iconv name: CP932, UTF-8, ...);"
            u" nothing was done.\n";
    return line;
}

std::u16string addFailedCaption(std::u16string_view name, std::u16string_view ext,
                                std::u16string_view path) {
    std::u16string caption = u"[";
    caption += name;
    caption += u"][";
    caption += ext;
    caption += u"] ";
    caption += path;
    return caption;
}

}  // namespace brimforge::text
