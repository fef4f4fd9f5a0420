// What every command of tallowfin-cli shares: the global options, the answers to
// questions, and the application object built from the settings store and those
// options.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/app/TallowfinApp.h"
#include "core/platform/Prompt.h"

namespace tallowfin::cli {

// Exit status of the tool: 1 is a search without a result (as grep has it).
enum : int { kExitOk = 0, kExitNoMatch = 1, kExitFailure = 2 };

// Locations given on the command line; they apply to this run only.
struct CGlobalOptions {
    std::string m_strCfg, m_strIndexRoot, m_strNetworkCfg, m_strNetworkRoot;
    bool m_bLog = false;
};

class CCliContext {
public:
    CCliContext(std::ostream& out, std::ostream& err);

    CGlobalOptions m_Options;
    // The command that the parse chose; it runs after the whole line was parsed.
    std::function<int()> m_Action;

    // How questions are answered. --yes answers every question with its affirmative
    // button. Otherwise OK/Cancel is answered OK (Cancel with m_bCancelOnError) and
    // Yes/No (and Yes/No/Cancel) with m_nDefaultYesNo, which a command sets to Yes
    // when the command line itself is the user's answer (deleting a Library).
    bool m_bAnswerYes = false;
    bool m_bCancelOnError = false;
    int m_nDefaultYesNo = IDNO;
    // Questions answered Cancel so far (a run that ends with 0 after a Cancel was still cancelled).
    int m_nCancelAnswers = 0;

    std::ostream& Out() { return m_Out; }
    std::ostream& Err() { return m_Err; }
    IPrompt& Prompt() { return m_Prompt; }

    // The application object: the settings store's locations, replaced by the
    // locations given as options, and the network CFG access decided; the log file
    // opened with --log. Nothing of this run is saved back into the settings store.
    // Null after a message when the log cannot be opened.
    std::unique_ptr<CTallowfinApp> OpenApp();
    // OpenApp and the Libraries loaded as the Library Select dialog loads them; null
    // after the message when they cannot be.
    std::unique_ptr<CTallowfinApp> LoadApp();
    // LoadApp and the named Library made current; null after the message when it is
    // not defined.
    std::unique_ptr<CTallowfinApp> LoadApp(const std::string& libraryName);

    // A path as given, made absolute (locations are stored and used from anywhere).
    static std::string Absolute(const std::string& path);

private:
    std::ostream& m_Out;
    std::ostream& m_Err;
    CConsolePrompt m_Prompt;
};

}  // namespace tallowfin::cli
