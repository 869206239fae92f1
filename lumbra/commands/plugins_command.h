// `lumbra plugins [DIR]`: what the manager loads from a plug-in folder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lumbra/plugins/plugin_session.h"
#include "lumbra/program/exit_code.h"

namespace lumbra::cli {

// Each plug-in in load order (file name, version text, encode pairs, decode types), then the
// manager's aggregated tables.
std::string describePlugins(const std::vector<PluginDescription>& plugins,
                            const std::vector<LBMP_EncodePair>& allEncodePairs,
                            const std::vector<int32_t>& allDecodeTypes);

// Loads the plug-ins of directory and prints them to out; problems go to err. kExitFaults
// when not one plug-in could be loaded.
ExitCode runPluginsCommand(const std::string& directory, std::ostream& out, std::ostream& err);

}  // namespace lumbra::cli
