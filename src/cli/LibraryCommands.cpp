// tallowfin-cli library ...: the Libraries of the local and network CFG files.
#include <ostream>

#include "cli/Commands.h"

namespace tallowfin::cli {

namespace {

// Loads the Libraries as the Library Select dialog does; null after the message
// when they cannot be loaded.
std::unique_ptr<CTallowfinApp> LoadLibraries(CCliContext& ctx) {
    std::unique_ptr<CTallowfinApp> app = ctx.OpenApp();
    if (app->m_strLocalCFGLocation.empty()) {
        ctx.Err() << "No local CFG file is set up: run \"tallowfin-cli setup\" or give --cfg.\n";
        return nullptr;
    }
    if (!app->ReloadLibraries()) return nullptr;
    return app;
}

int RunList(CCliContext& ctx) {
    std::unique_ptr<CTallowfinApp> app = LoadLibraries(ctx);
    if (!app) return kExitFailure;
    for (const auto& lib : app->m_pLibraries)
        ctx.Out() << lib->m_strName << '\t' << lib->m_strOwner << '\t' << ScopeText(lib->m_strScope) << '\t'
                  << lib->m_strDateCreated << '\t' << lib->m_strLibrarySize << '\n';
    return kExitOk;
}

}  // namespace

void AddLibraryCommands(CLI::App& parser, CCliContext& ctx) {
    CLI::App* library = parser.add_subcommand("library", "Work with the Libraries of the CFG files");
    library->require_subcommand(1);
    CLI::App* list = library->add_subcommand(
        "list", "List the Libraries: name, owner, scope, date created and size, tab-separated");
    list->callback([&ctx] { ctx.m_Action = [&ctx] { return RunList(ctx); }; });
}

}  // namespace tallowfin::cli
