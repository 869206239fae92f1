#include "common/project_version.h"

namespace lumbra {

// Defined for this file alone, so that a new version rebuilds one file.
std::string_view projectVersion() { return LUMBRA_PROJECT_VERSION; }

}  // namespace lumbra
