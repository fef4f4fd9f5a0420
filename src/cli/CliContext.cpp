// The shared context of the commands.
#include "cli/CliContext.h"

#include <filesystem>
#include <ostream>

#include "core/platform/Directory.h"

namespace tallowfin::cli {

CCliContext::CCliContext(std::ostream& out, std::ostream& err)
    : m_Out(out), m_Err(err), m_Prompt(err, [this](const std::string&, Buttons buttons) {
          switch (buttons) {
          case Buttons::Ok:
          case Buttons::OkCancel:
              return static_cast<int>(IDOK);
          case Buttons::YesNo:
          case Buttons::YesNoCancel:
              return static_cast<int>(m_bAnswerYes ? IDYES : IDNO);
          }
          return static_cast<int>(IDCANCEL);
      }) {}

std::string CCliContext::Absolute(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return path;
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
    app->CheckNetworkAccess();
    return app;
}

}  // namespace tallowfin::cli
