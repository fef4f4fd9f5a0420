// The command groups of tallowfin-cli; each adds its sub-commands to the parser.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

namespace tallowfin::cli {

// setup: creates the CFG file and index folder and stores the locations.
void AddSetupCommand(CLI::App& parser, CCliContext& ctx);
// library list, show, create, delete, rename.
void AddLibraryCommands(CLI::App& parser, CCliContext& ctx);
// index, check, dump-index.
void AddIndexCommands(CLI::App& parser, CCliContext& ctx);
// watch.
void AddWatchCommand(CLI::App& parser, CCliContext& ctx);
// search, history.
void AddSearchCommands(CLI::App& parser, CCliContext& ctx);

}  // namespace tallowfin::cli
