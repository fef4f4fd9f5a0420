// The command groups of tallowfin-cli; each adds its sub-commands to the parser.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

namespace tallowfin::cli {

// setup: creates the CFG file and index folder and stores the locations.
void AddSetupCommand(CLI::App& parser, CCliContext& ctx);
// library list (and the Library commands that follow).
void AddLibraryCommands(CLI::App& parser, CCliContext& ctx);

}  // namespace tallowfin::cli
