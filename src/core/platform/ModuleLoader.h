// The program's optional modules: libraries that only some documents need (poppler
// for PDFs, libzip and expat for office documents) live in shared modules of their
// own, opened the first time such a document is read, so that a program which reads
// none never loads them. Each module exports one C function giving its function table;
// the filter that owns it defines the table and says which versions it takes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace tallowfin {

struct CModuleDescription {
    const char* m_pszFile;   // the module's file name, as "libtallowfin_pdf.so"
    const char* m_pszEnv;    // the variable that names another file (then looked for nowhere else)
    const char* m_pszEntry;  // the exported function that gives the table
    const char* m_pszKind;   // what it is, for the reasons: "PDF module"
    // Calls the exported function (its address) through its own type and gives the table
    // when it is one of this build (its version and functions), the library readied if it
    // must be; null when it is not.
    const void* (*m_fnAdopt)(void* entry);
};

// One module, opened once by whichever thread asks first. Where it is looked for, first
// found wins: the file its environment variable names, beside the program, in
// ../lib/tallowfin from the program's folder (an installed tree), and in the folders
// this build was made for (its own lib folder and the install folder).
class CModuleLoader {
public:
    explicit CModuleLoader(const CModuleDescription& about) : m_Description(about) {}
    CModuleLoader(const CModuleLoader&) = delete;
    CModuleLoader& operator=(const CModuleLoader&) = delete;

    // The module's table, or null when it cannot be loaded.
    const void* Table();
    // Why there is no table ("" while there is one).
    const std::string& Error();
    // True for the first caller after the module failed to load: a missing module is a
    // fault of the installation, not of a document, and is told once.
    bool FirstToTell();

    const CModuleDescription& Description() const { return m_Description; }

private:
    void Open();

    const CModuleDescription m_Description;
    std::once_flag m_Once;
    const void* m_pTable = nullptr;
    std::string m_strError;
    std::atomic<bool> m_bTold{false};
};

}  // namespace tallowfin
