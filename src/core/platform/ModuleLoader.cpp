// Finding and opening the program's modules (ModuleLoader.h).
#include "core/platform/ModuleLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/platform/Directory.h"

namespace tallowfin {

namespace {

// The reason of the last failed dl call, after which the loader's record of it is
// released: a second dlerror() frees what the first one returned.
std::string TakeDlError(const std::string& fallback) {
    const char* why = dlerror();
    std::string text = why ? why : fallback;
    dlerror();
    return text;
}

// Gives an empty string when the link cannot be read, and Candidates then leaves out both paths
// that start from the program's folder.
std::string ProgramFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    // readlink writes no terminating null, so the length has to come from n.
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // "/opt/bin/app" gives "/opt/bin". "/app" gives "/" and not an empty string, which would read
    // as a failure.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::vector<std::string> Candidates(const CModuleDescription& about) {
    // A variable that is set but empty counts as unset.
    if (const char* named = std::getenv(about.m_pszEnv); named && *named) return {named};
    const std::string file = about.m_pszFile;
    std::vector<std::string> paths;
    const std::string program = ProgramFolder();
    if (!program.empty()) {
        paths.push_back(JoinPath(program, file));
        paths.push_back(JoinPath(program, "../lib/tallowfin/" + file));
    }
    // Colon-separated: "/a::/b" yields /a and /b, the empty piece being skipped. The last piece
    // has no colon after it, so dirs becomes empty and the loop ends.
    std::string_view dirs = TALLOWFIN_MODULE_DIRS;
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty()) paths.push_back(JoinPath(std::string(dir), file));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return paths;
}

}  // namespace

// Threads that arrive during the first call wait until Open returns, so the table and error text
// need no lock of their own. A failed Open is not tried again.
const void* CModuleLoader::Table() {
    std::call_once(m_Once, [this] { Open(); });
    return m_pTable;
}

// Goes through Table() first, so the reason is there even when nobody has asked for the table yet.
const std::string& CModuleLoader::Error() {
    Table();
    return m_strError;
}

// exchange hands the old false to a single caller, even when several threads ask at once.
bool CModuleLoader::FirstToTell() { return Table() == nullptr && !m_bTold.exchange(true); }

void CModuleLoader::Open() {
    const std::vector<std::string> candidates = Candidates(m_Description);
    for (const std::string& path : candidates) {
        // Only a path that does not exist moves the search on; a file that is there but unusable
        // ends it with its own reason.
        if (access(path.c_str(), F_OK) != 0) continue;
        // Kept open for the life of the process: the library's globals live in it.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW makes an unresolved function fail here and not in the middle of a document.
        if (handle == nullptr) {
            m_strError = TakeDlError(path + ": cannot be opened");
            return;
        }
        void* entry = dlsym(handle, m_Description.m_pszEntry);
        // Called only to clear the loader's error record; the text is dropped.
        if (entry == nullptr) TakeDlError({});
        const void* table = entry ? m_Description.m_fnAdopt(entry) : nullptr;
        if (table == nullptr) {
            const std::string_view kind = m_Description.m_pszKind;
            const bool vowel = !kind.empty() && std::string_view("aeiouAEIOU").find(kind.front()) != std::string_view::npos;
            m_strError = path + ": not " + (vowel ? "an " : "a ") + std::string(kind) + " of this version of Tallowfin";
            return;
        }
        m_pTable = table;
        return;
    }
    // Reached only when no candidate exists.
    m_strError = "not found (looked for";
    for (const std::string& path : candidates) m_strError += "\n    " + path;
    m_strError += ")";
}

}  // namespace tallowfin
