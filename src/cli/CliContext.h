// What every command of tallowfin-cli shares: the global options and the
// application object built from the settings store and those options.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"

namespace tallowfin::cli {

// Exit status of the tool.
enum : int { kExitOk = 0, kExitFailure = 2 };

// Locations given on the command line; they apply to this run only.
struct CGlobalOptions {
    std::string m_strCfg, m_strIndexRoot, m_strNetworkCfg, m_strNetworkRoot;
};

class CCliContext {
public:
    CCliContext(std::ostream& out, std::ostream& err);

    CGlobalOptions m_Options;
    // The command that the parse chose; it runs after the whole line was parsed.
    std::function<int()> m_Action;
    // How questions are answered: OK/Cancel with OK; Yes/No with this flag.
    bool m_bAnswerYes = false;

    std::ostream& Out() { return m_Out; }
    std::ostream& Err() { return m_Err; }
    IPrompt& Prompt() { return m_Prompt; }

    // The application object: the settings store's locations, replaced by the
    // locations given as options, and the network CFG access decided. Nothing of
    // this run is saved back into the settings store.
    std::unique_ptr<CTallowfinApp> OpenApp();

    // A path as given, made absolute (locations are stored and used from anywhere).
    static std::string Absolute(const std::string& path);

private:
    std::ostream& m_Out;
    std::ostream& m_Err;
    CConsolePrompt m_Prompt;
};

}  // namespace tallowfin::cli
