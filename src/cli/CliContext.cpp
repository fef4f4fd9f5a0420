// The shared context of the commands.
#include "cli/CliContext.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "core/platform/Directory.h"

namespace tallowfin::cli {

namespace {

// Builds the application object a command works on and answers its questions without a user. The
// three loaders build on each other: OpenApp lays the command line's locations over the stored
// settings, LoadApp adds the Libraries, and the overload with a name selects one of them. Each
// returns null when a step fails, and the next passes that null on, so a command has one check to
// make.
const char* AnswerName(int answer) {
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    }
    return "?";
}

}  // namespace

CCliContext::CCliContext(std::ostream& out, std::ostream& err)
    : m_Out(out), m_Err(err), m_Prompt(err, [this](const std::string&, Buttons buttons) {
          // The callback reads the answer settings through this when a question comes up, so a
          // command may still change them after construction. It also ties the prompt to this very
          // object, which therefore must not be copied or moved.
          int answer = IDCANCEL;
          if (m_bAnswerYes) {
              answer = AffirmativeAnswer(buttons);
          } else if (buttons == Buttons::Ok || buttons == Buttons::OkCancel) {
              answer = m_bCancelOnError ? IDCANCEL : IDOK;
          } else {
              answer = m_nDefaultYesNo;
          }
          if (answer == IDCANCEL) ++m_nCancelAnswers;
          m_Err << "(answered " << AnswerName(answer) << ")\n";
          return answer;
      }) {}

std::string CCliContext::Absolute(const std::string& path) {
    // Empty stays empty, because it means that no location was given.
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return path;
    // The path is tidied as text, without resolving links: from /data/a, "../b/" becomes
    // /data/a/../b/ and then /data/b.
    return TrimTrailingSlash(p.lexically_normal().string());
}

std::unique_ptr<CTallowfinApp> CCliContext::OpenApp() {
    auto app = std::make_unique<CTallowfinApp>(m_Prompt);
    app->m_szStartupDir = JoinPath(XdgDirectory("XDG_DATA_HOME", ".local/share"), "Tallowfin");
    app->LoadSettings();
    const CGlobalOptions& o = m_Options;
    if (!o.m_strCfg.empty()) app->m_strLocalCFGLocation = Absolute(o.m_strCfg);
    if (!o.m_strIndexRoot.empty()) app->m_strLocalIndexRoot = Absolute(o.m_strIndexRoot);
    if (!o.m_strNetworkCfg.empty()) app->m_strNetworkCFGLocation = Absolute(o.m_strNetworkCfg);
    if (!o.m_strNetworkRoot.empty()) app->m_strNetworkIndexRoot = Absolute(o.m_strNetworkRoot);
    // Comes after the options, so that the decision is made on the network locations this run
    // really uses.
    app->CheckNetworkAccess();
    // The settings store may turn the log on; only --log does for this tool.
    app->m_bCreateLogfile = o.m_bLog;
    if (o.m_bLog) {
        if (!app->OpenLog()) return nullptr;
        app->AttachLibraryErrorOutput();
    }
    return app;
}

std::unique_ptr<CTallowfinApp> CCliContext::LoadApp() {
    std::unique_ptr<CTallowfinApp> app = OpenApp();
    if (!app) return nullptr;
    if (app->m_strLocalCFGLocation.empty()) {
        m_Err << "No local CFG file is set up: run \"tallowfin-cli setup\" or give --cfg.\n";
        return nullptr;
    }
    // The reminder that no local Library is defined is shown once a login session: a
    // mark in the runtime folder remembers it was.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Without an absolute runtime folder there is no mark, and the reminder can appear on each
    // run.
    const std::string mark = runtime && runtime[0] == '/' ? JoinPath(JoinPath(runtime, "tallowfin"), "no-libraries-reminded") : "";
    std::error_code ec;
    if (!mark.empty() && std::filesystem::exists(mark, ec)) app->m_bNoLibrariesReminder = false;
    // ReloadLibraries clears the flag when it shows the reminder. Set before and clear after
    // therefore means it was shown just now, and only then is the mark made.
    const bool remind = app->m_bNoLibrariesReminder;
    if (!app->ReloadLibraries()) return nullptr;
    if (remind && !app->m_bNoLibrariesReminder && !mark.empty()) {
        std::filesystem::create_directories(std::filesystem::path(mark).parent_path(), ec);
        std::filesystem::permissions(std::filesystem::path(mark).parent_path(), std::filesystem::perms::owner_all, ec);
        // Creates the mark only if nothing has that name yet and follows no link. A failure is
        // ignored: the reminder merely comes again.
        const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    return app;
}

std::unique_ptr<CTallowfinApp> CCliContext::LoadApp(const std::string& libraryName) {
    std::unique_ptr<CTallowfinApp> app = LoadApp();
    if (!app) return nullptr;
    if (!app->FindLibrary(libraryName)) {
        m_Err << "No Library named \"" << libraryName << "\" is defined in the CFG files.\n";
        return nullptr;
    }
    app->SelectCurrentLibrary(libraryName);
    return app;
}

}  // namespace tallowfin::cli
