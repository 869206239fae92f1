/*
 * Loads the plug-ins of one folder and prints what each can encode and decode, followed by the
 * tables for all of them together. The command first turns a session without usable plug-ins into
 * a message on err, so out gets text only after a successful load. The description is built as a
 * string from plain lists, apart from the session that supplies them.
 */
#include "lumbra/commands/plugins_command.h"

#include <sstream>

#include "common/interface_version_text.h"
#include "common/terminal_text.h"
#include "lumbra/terminal/encode_type_name.h"

namespace lumbra::cli {
namespace {

constexpr const char* kIndent = "    ";

// An empty list reads "none", so a line never ends after its label. The separator goes before each
// item once there is text, which gives "a, b" with no trailing comma.
template <typename T, typename Format>
std::string joined(const std::vector<T>& items, Format format) {
    if (items.empty()) return "none";
    std::string text;
    for (const T& item : items) {
        if (!text.empty()) text += ", ";
        text += format(item);
    }
    return text;
}

std::string encodePairsText(const std::vector<LBMP_EncodePair>& pairs) {
    return joined(pairs, [](const LBMP_EncodePair& pair) {
        return encodeTypeName(pair.encodeType) + " level " + std::to_string(pair.level);
    });
}

std::string decodeTypesText(const std::vector<int32_t>& types) {
    return joined(types, [](int32_t type) { return encodeTypeName(type); });
}

// Serves both the single plug-ins and the aggregated tables, so that the two kinds of block keep
// the same shape.
void describeTables(std::ostream& text, const std::vector<LBMP_EncodePair>& pairs,
                    const std::vector<int32_t>& types) {
    text << kIndent << "encode pairs: " << encodePairsText(pairs) << '\n';
    text << kIndent << "decode types: " << decodeTypesText(types) << '\n';
}

}  // namespace

std::string describePlugins(const std::vector<PluginDescription>& plugins,
                            const std::vector<LBMP_EncodePair>& allEncodePairs,
                            const std::vector<int32_t>& allDecodeTypes) {
    std::ostringstream text;
    for (const PluginDescription& plugin : plugins) {
        text << terminalText(plugin.fileName) << ":\n" << kIndent
             << (plugin.version ? formatInterfaceVersion(*plugin.version) : "version unavailable")
             << '\n';
        describeTables(text, plugin.encodePairs, plugin.decodeTypes);
    }
    text << "All plug-ins (any index):\n";
    describeTables(text, allEncodePairs, allDecodeTypes);
    return text.str();
}

ExitCode runPluginsCommand(const std::string& directory, std::ostream& out, std::ostream& err) {
    const PluginSession session(directory);
    // An empty prefix would leave the messages without a folder name, so it is shown as the
    // current directory.
    const std::string shown =
        session.directoryPrefix().empty() ? "." : terminalText(session.directoryPrefix());
    // Both failures return before anything is written to out; only a loaded session leaves the
    // switch.
    switch (session.status()) {
        case PluginLoadStatus::noLibraries:
            err << "lumbra: no plug-in library (*.dll) in " << shown << '\n';
            return kExitFaults;
        case PluginLoadStatus::noneAccepted:
            err << "lumbra: none of the libraries in " << shown << " is a usable plug-in\n";
            return kExitFaults;
        case PluginLoadStatus::loaded: break;
    }
    out << describePlugins(session.plugins(), session.allEncodePairs(), session.allDecodeTypes());
    return kExitSound;
}

}  // namespace lumbra::cli
