// tallowfin-cli: Libraries, indexing and searching without a window.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string_view>

#include "cli/CliContext.h"
#include "cli/Commands.h"
#include "core/platform/Memory.h"

using namespace tallowfin::cli;

namespace {

using AddCommands = void (*)(CLI::App&, CCliContext&);

// The command group of the first word past the global options and their values, or
// none: no command, an unknown one, or a help flag (help lists every command).
AddCommands NamedGroup(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help") return nullptr;
        if (a == "--cfg" || a == "--index-root" || a == "--network-cfg" || a == "--network-root") {
            ++i;
            continue;
        }
        if (a.starts_with("-")) continue;
        if (a == "setup") return AddSetupCommand;
        if (a == "library") return AddLibraryCommands;
        if (a == "index" || a == "check" || a == "dump-index") return AddIndexCommands;
        if (a == "search" || a == "history") return AddSearchCommands;
        if (a == "watch") return AddWatchCommand;
        return nullptr;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App parser{"Tallowfin command-line companion", "tallowfin-cli"};
    parser.set_version_flag("--version", "tallowfin-cli 0.1.0");
    parser.require_subcommand(0, 1);

    CCliContext ctx(std::cout, std::cerr);
    CGlobalOptions& o = ctx.m_Options;
    // Locations for this run only; without them the settings store's locations are used.
    parser.add_option("--cfg", o.m_strCfg, "Local CFG file")->type_name("FILE");
    parser.add_option("--index-root", o.m_strIndexRoot, "Local index folder")->type_name("DIR");
    parser.add_option("--network-cfg", o.m_strNetworkCfg, "Network CFG file")->type_name("FILE");
    parser.add_option("--network-root", o.m_strNetworkRoot, "Network index folder")->type_name("DIR");
    parser.add_flag("--log", o.m_bLog, "Write the log file (logfile.txt beside the local CFG file) for this run");
    parser.add_flag("--yes", ctx.m_bAnswerYes, "Answer every question with its affirmative button (OK, Yes)");
    parser.fallthrough();  // the global options may also follow the command

    // Setting a command's options up is most of the start's work before a search: only
    // the named command's group is, unless the line names none.
    if (AddCommands group = NamedGroup(argc, argv)) {
        // A search is over in milliseconds, a good part of them page faults.
        if (group == AddSearchCommands) tallowfin::GrowHeapInHugePages();
        group(parser, ctx);
    } else {
        AddSetupCommand(parser, ctx);
        AddLibraryCommands(parser, ctx);
        AddIndexCommands(parser, ctx);
        AddWatchCommand(parser, ctx);
        AddSearchCommands(parser, ctx);
    }

    try {
        parser.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = parser.exit(e);
        return rc == 0 ? kExitOk : kExitFailure;
    }
    if (!ctx.m_Action) {
        std::cout << parser.help();
        return kExitOk;
    }
    return ctx.m_Action();
}
