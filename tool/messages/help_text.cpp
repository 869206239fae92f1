/*
 * Puts together the two texts the program prints when asked about itself: its manual and its
 * version. RunProgram writes them straight to standard output, past the message backend, so the
 * escaping of the program's name and the final line ends have to come from here. The manual is a
 * fixed literal below two usage lines made at run time. The defaults, limits and exit codes it
 * states are plain text that nothing here ties to the code that applies them, such as the kExit
 * constants, so a change there needs one here too.
 */
#include "tool/messages/help_text.h"

#include "common/project_version.h"
#include "common/terminal_text.h"
#include "platform/utf16.h"

namespace brimforge::text {
namespace {

// Everything after the usage lines, which name the program as it was started.
constexpr std::string_view kHelpBody = R"(
Without arguments the program opens its window. With -list it packs the files that a list
file names into one archive without a window, and ends.

Options (starting with - or /, in any case; all but -strict take the next argument):
  -list FILE      the list file; a stream too (-list /dev/stdin, -list <(command), a named
                  pipe), read to its end (at most 256 MiB)
  -out ARCHIVE    the archive to write (default: song.pak in the current folder)
  -ini SETTINGS   the settings file (default: brimforge.ini beside the program; missing:
                  the defaults below)
  -strict         a skipped list line fails the build: nothing is written, exit code 1
  -h, --help      show this text
  --version       show the version

The list file: one entry per line, six comma-separated fields
  path          the file, relative to the current folder; quoted when it holds blanks or
                commas, a quote inside doubled
  name          the entry name, at most 21 bytes in the archive code page
  extension     at most 3 bytes; name and extension come from the path when both are empty
  encode type   0 Store, 1 Quenza, 2 Fennick, 3 Not; -1: by the extension sections of the
                settings, which give the level too (the level field is then ignored)
  level         0 to 5 (any other value reads as 5)
  pre-encoded   not 0: the file already holds data of that type and is stored as it is
A line whose file is missing, whose name does not fit or repeats an earlier one (ignoring
case), or that has another number of fields, is skipped and said on standard error.
On standard error paths, names and list lines are printed escaped, so that none can act on
the terminal: \xHH is the byte HH (a control character, a byte that is no text, or \x5c for
a backslash that would read as an escape), \uHHHH the character U+HHHH (a C1 control or a
bidirectional formatting character); all else is shown as it is, backslashes too. The
archive holds the names as the list gives them.

The settings file: an ini file; every key may be left out
  [General]
  LumbraManagerPluginDirectory   the plug-in folder, relative to the settings file's
                                 folder (default: the program's own: LumbraManagerPlugin/
                                 beside the program, else the installed one)
  MaxFileCount=200               the most entries; beyond them the program asks whether to
                                 stop (without a terminal: yes)
  BuildThreads=0                 threads that read and encode (0: one per core)
  DefaultEncodeType=0            the type of -1 lines whose extension no section lists
  DefaultCompressionLevel=0      their level (Store and Not take 0)
  QuenzaCompressionLevel=5       the level of the extensions in ExtQuenza
  FennickCompressionLevel=5      the level of the extensions in ExtFennick
  EnableWarningOnAddFailed=1     0: no warning message for a skipped line (the English
                                 line stays)
  EnableConfirmExit=1  EnableConfirmNew=1  EnableConfirmDelete=1   the window's questions
  [ExtStore] [ExtQuenza] [ExtFennick] [ExtNot]
                                 one extension a line, as "txt=": -1 lines with it take that
                                 type, the sections searched in this order

Environment:
  LUMBRA_CODEPAGE   the code page of entry names (any iconv name; default CP932); list
                    and settings files may be UTF-8 or in that code page

Exit codes: 0 the archive was written; 1 the build failed (nothing written, an existing
archive is left as it was); 2 the arguments or inputs were unusable and the window, which
opens instead, cannot open here; 128 and the signal's number (130 for SIGINT, Ctrl+C) when
SIGINT, SIGTERM or SIGHUP stopped the build at the next entry, before anything was written
(a save under way is let finish). A kill during the save may leave its temporary
ARCHIVE.<16 hex digits>.<n>.tmp beside the archive, which no later run removes.
)";

}  // namespace

std::u16string helpText(std::u16string_view programFileName) {
    // Only the name is escaped, since it comes from outside and may hold control characters.
    // Escaping the joined text instead would also catch the manual's own line breaks.
    const std::u16string program = lumbra::terminalTextUtf16(programFileName);
    // The seven blanks of the second line match the width of "Usage: ", so the program's name
    // starts in the same column on both lines.
    return u"Usage: " + program + u" [-list FILE [-out ARCHIVE] [-ini SETTINGS] [-strict]]\n" +
           u"       " + program + u" --help | --version\n" +
           lumbra::platform::utf8ToUtf16(kHelpBody);
}

// The number comes from projectVersion(), while the window's kAboutProgramVersion is a text of its
// own that does not follow it.
std::u16string versionText() {
    return u"brimforge " + lumbra::platform::utf8ToUtf16(lumbra::projectVersion()) + u"\n";
}

}  // namespace brimforge::text
