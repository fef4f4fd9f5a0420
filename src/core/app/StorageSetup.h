// The storage locations: where the local and network CFG files and index roots
// are, how a change of location creates the new CFG file and copies the old
// definitions and index folders, and who may set up a network location. This is
// the logic of the Setup and Start Up dialogs; the dialogs themselves only gather
// the user's choices and call it. Every message goes through the application's
// IPrompt.
#pragma once

#include <string>

#include "core/app/TallowfinApp.h"

namespace tallowfin {

class CStorageSetup {
public:
    explicit CStorageSetup(CTallowfinApp& app) : m_App(app) {}

    // The defaults under the base folder: <base>/tallowfin.cfg and <base>/TFLocalRoot.
    std::string DefaultLocalCFG() const;
    std::string DefaultLocalIndexRoot() const;

    // Set when a location change copied the old CFG file into the new one.
    bool DefinitionsCopied() const { return m_bDefinitionsCopied; }
    void ClearDefinitionsCopied() { m_bDefinitionsCopied = false; }

    // Creates or keeps the CFG file newPath and, when the user agrees, copies the
    // definitions of curPath into it. True when the new location may be used.
    [[nodiscard]] bool ChangeCFGLocation(bool network, const std::string& newPath, const std::string& curPath);
    // Creates newDir when missing and copies every file of oldDir (not folders, not
    // names beginning with ".") into it, deleting the old files when removeOld is set.
    [[nodiscard]] bool CopyStorageFolder(const std::string& newDir, const std::string& oldDir, bool removeOld);
    // Copies one file's bytes; false when it cannot.
    static bool CopyFileContents(const std::string& dest, const std::string& source);

    // The path of a chosen folder and file name.
    static std::string ChosenPath(const std::string& folder, const std::string& fileName);
    // The local index root that belongs to a CFG file: its folder + "TFLocalRoot".
    static std::string LocalIndexRootFor(const std::string& cfgPath);
    // Makes cfgPath the local location: the CFG change, the new index root, the
    // copy of the index folders when the definitions were copied, and the members
    // and settings store. False when it stopped (the members are then unchanged).
    [[nodiscard]] bool ApplyLocalLocation(const std::string& cfgPath);

    // The network folder's display path as the shell names it, rewritten to a UNC
    // path: a path through "Entire Network" keeps its server and what follows, and a
    // share shown as "\\share on server" becomes "\\server\share". True when
    // anything was rewritten; cfgPath and folder are both updated.
    static bool RewriteNetworkDisplayPath(std::string& cfgPath, std::string& folder);
    // Decides m_nNetworkAccess for a network CFG file about to be set up: 2 when it
    // can be opened (or created) for writing, 1 when only for reading. False, after
    // the refusal message, when neither.
    [[nodiscard]] bool TestNetworkAccess(const std::string& cfgPath);
    // Makes the chosen network folder and file the network location: the
    // TFIndexRoot check, the display path rewriting, the access test, the CFG
    // change, the copy of the index folders and the members and settings store.
    // shownCfg and shownRoot receive what the dialog shows (when they get that far).
    [[nodiscard]] bool ApplyNetworkLocation(const std::string& folder, const std::string& fileName, std::string* shownCfg = nullptr,
                              std::string* shownRoot = nullptr);

    // The Setup dialog's OK: true when the dialog may close.
    [[nodiscard]] bool SetupOk(const std::string& localCfg, const std::string& localIndexRoot, const std::string& searchCountText,
                 bool createLogfile);
    // The search count as typed: digits only, not empty.
    static bool ParseSearchCount(const std::string& text, int& count);

    // The Start Up dialog's OK: creates the CFG file and the index folder when
    // missing, stores both locations and ends the first run. False (after its
    // message) when something could not be created.
    [[nodiscard]] bool StartUpOk(const std::string& cfgPath, const std::string& indexRoot);

private:
    bool StoreLocations(const char* cfgName, const std::string& cfg, const char* rootName, const std::string& root);
    bool CopyIndexFolders(const std::string& oldRoot, const std::string& newRoot);

    CTallowfinApp& m_App;
    bool m_bDefinitionsCopied = false;
};

}  // namespace tallowfin
