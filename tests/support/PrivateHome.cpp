// Linked into every test program: before main, HOME and the XDG folders (settings, data,
// cache, the runtime folder that holds work files and sockets) point into a fresh private
// folder, removed at exit. Tests that ctest runs side by side, or that run in two
// checkouts at once, then never share a settings file, a work file or a socket, and no
// test reads or writes the real home.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class CPrivateHome {
public:
    CPrivateHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tallowfin-home-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();  // nothing can run without it
        m_strRoot = tmpl;
        Point("HOME", "home");
        Point("XDG_CONFIG_HOME", "config");
        Point("XDG_DATA_HOME", "data");
        Point("XDG_CACHE_HOME", "cache");
        Point("XDG_STATE_HOME", "state");
        Point("XDG_RUNTIME_DIR", "run");
    }
    ~CPrivateHome() {
        std::error_code ec;
        std::filesystem::remove_all(m_strRoot, ec);
    }

private:
    void Point(const char* variable, const char* folder) {
        const std::string path = m_strRoot + "/" + folder;
        if (::mkdir(path.c_str(), 0700) != 0 || ::setenv(variable, path.c_str(), 1) != 0) std::abort();
    }

    std::string m_strRoot;
};

const CPrivateHome g_Home;

}  // namespace
