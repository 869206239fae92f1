/*
 * Assembles the message texts that need a run-time value by joining fixed phrases with paths and
 * names. Each function returns a new string and displays nothing.
 */
#include "tool/Messages.h"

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

std::u16string fileFailure(std::u16string_view path, std::u16string_view failure) {
    std::u16string message(path);
    message += u"\r\n";
    message += failure;
    message += u"\r\n";
    message += kBuildAborted;
    return message;
}

// "song", "txt" and "in/song.txt" give "[song][txt] in/song.txt"; an empty name or extension keeps
// its brackets.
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
