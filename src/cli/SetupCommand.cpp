// tallowfin-cli setup: what the Start Up dialog's OK does, and the network
// location of the Setup dialog when one is given.
#include <ostream>

#include "cli/Commands.h"
#include "core/app/StorageSetup.h"
#include "core/platform/Directory.h"

namespace tallowfin::cli {

namespace {

int RunSetup(CCliContext& ctx) {
    const CGlobalOptions& o = ctx.m_Options;
    std::unique_ptr<CTallowfinApp> app = ctx.OpenApp();
    CStorageSetup setup(*app);

    // Without options, the defaults under the base folder; a CFG file given alone
    // has its index folder beside it, as the Start Up dialog's folder choice does.
    std::string cfg = o.m_strCfg.empty() ? setup.DefaultLocalCFG() : CCliContext::Absolute(o.m_strCfg);
    std::string root = !o.m_strIndexRoot.empty() ? CCliContext::Absolute(o.m_strIndexRoot)
                       : o.m_strCfg.empty()      ? setup.DefaultLocalIndexRoot()
                                                 : CStorageSetup::LocalIndexRootFor(cfg);
    if (!setup.StartUpOk(cfg, root)) return kExitFailure;
    ctx.Out() << "Local CFG file\t" << app->m_strLocalCFGLocation << "\n"
              << "Local index folder\t" << app->m_strLocalIndexRoot << "\n";

    if (!o.m_strNetworkCfg.empty() || !o.m_strNetworkRoot.empty()) {
        // The network CFG file lies in the network index folder.
        std::string netCfg = o.m_strNetworkCfg.empty() ? JoinPath(CCliContext::Absolute(o.m_strNetworkRoot), "tallowfin.cfg")
                                                       : CCliContext::Absolute(o.m_strNetworkCfg);
        std::string netRoot = ParentPath(netCfg);
        if (!o.m_strNetworkRoot.empty() && CCliContext::Absolute(o.m_strNetworkRoot) != netRoot) {
            ctx.Err() << "The network CFG file must lie in the network index folder.\n";
            return kExitFailure;
        }
        // The current network location is the stored one, not this run's option.
        app->m_strNetworkCFGLocation = app->Settings().GetString("Environment", "NetworkCFGLocation");
        app->m_strNetworkIndexRoot = app->Settings().GetString("Environment", "NetworkIndexRoot");
        if (!setup.ApplyNetworkLocation(netRoot, BaseName(netCfg))) return kExitFailure;
        ctx.Out() << "Network CFG file\t" << app->m_strNetworkCFGLocation << "\n"
                  << "Network index folder\t" << app->m_strNetworkIndexRoot << "\n"
                  << "Network access\t" << (app->m_nNetworkAccess == 2 ? "read-write" : "read-only") << "\n";
    }
    return kExitOk;
}

}  // namespace

void AddSetupCommand(CLI::App& parser, CCliContext& ctx) {
    CLI::App* cmd = parser.add_subcommand(
        "setup",
        "Create the CFG file and index folder and store their locations\n"
        "(the defaults without --cfg / --index-root; the network location with --network-cfg / --network-root)");
    cmd->add_flag("--copy-definitions", ctx.m_bAnswerYes,
                  "Copy the definitions of the current CFG file into a new network CFG file");
    cmd->callback([&ctx] { ctx.m_Action = [&ctx] { return RunSetup(ctx); }; });
}

}  // namespace tallowfin::cli
