// The storage locations: CFG changes, folder copies, the network access rule and
// the OK handling of the Setup and Start Up dialogs.
#include "core/app/StorageSetup.h"

#include <climits>
#include <filesystem>

#include "core/platform/CharClass.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"

namespace tallowfin {

namespace {

// Moves the CFG files and index folders to new places and records where they are, both in the
// application object and in the settings. The Apply methods first settle the CFG file with
// ChangeCFGLocation, which may ask the user, and copy the index folders only if
// m_bDefinitionsCopied says the definitions came along. The application's location fields are
// replaced last, because until then they name the source of the copies. SetupOk and StartUpOk
// handle the dialogs' OK, including the first run, when there is no old location to copy from.
constexpr const char* kEnvironment = kSettingsEnvironment;

std::string Upper(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(charclass::ToUpper(static_cast<unsigned char>(c)));
    return out;
}

// Whether two paths name the same existing file or folder.
bool SamePlace(const std::string& a, const std::string& b) {
    // This compares the files themselves, so a link or another spelling of the path matches. With
    // the error code nothing is thrown, and a missing path simply counts as a different place.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool CreateEmpty(const std::string& path) {
    CFile f;
    return f.Open(path, OpenMode::Create, Share::Shared);
}

}  // namespace

std::string CStorageSetup::DefaultLocalCFG() const { return JoinPath(m_App.m_szStartupDir, "tallowfin.cfg"); }

std::string CStorageSetup::DefaultLocalIndexRoot() const { return JoinPath(m_App.m_szStartupDir, "TFLocalRoot"); }

// The folder is not checked: an empty one gives "/" and the file name, a path in the root
// directory.
std::string CStorageSetup::ChosenPath(const std::string& folder, const std::string& fileName) {
    if (!folder.empty() && folder.back() == '/') return folder + fileName;
    return folder + "/" + fileName;
}

// The index root lies beside the CFG file: "/data/tf/tallowfin.cfg" gives "/data/tf/TFLocalRoot".
std::string CStorageSetup::LocalIndexRootFor(const std::string& cfgPath) {
    return JoinPath(ParentPath(cfgPath), "TFLocalRoot");
}

bool CStorageSetup::CopyFileContents(const std::string& dest, const std::string& source) {
    // The argument order turns round here: this class names the destination first, CopyWholeFile
    // the source.
    return CopyWholeFile(source, dest) == 0;
}

bool CStorageSetup::StoreLocations(const char* cfgName, const std::string& cfg, const char* rootName,
                                   const std::string& root) {
    CSettingsStore& s = m_App.Settings();
    // Both values go into one batch because the CFG file and its index root belong together. The
    // callers in this file ignore the result: after the message the new locations still hold for
    // the running program.
    s.BeginBatch();
    s.WriteString(kEnvironment, cfgName, cfg);
    s.WriteString(kEnvironment, rootName, root);
    if (s.EndBatch()) return true;
    m_App.Prompt().Show("The Tallowfin settings could not be saved to the file:\n" + s.Path() + "\n\n" +
                        s.LastError());
    return false;
}

// False means the user cancelled or a file could not be created or copied. Declining the copy is a
// success, with the new file left as it is. m_bDefinitionsCopied is set here but never reset, so
// it must be cleared beforehand if it is to speak for this call alone.
bool CStorageSetup::ChangeCFGLocation(bool network, const std::string& newPath, const std::string& curPath) {
    const std::string Where = network ? "Network" : "Local";
    const std::string where = network ? "network" : "local";
    IPrompt& prompt = m_App.Prompt();
    const std::string cannotCreate = "Cannot create the Tallowfin CFG file.Correct the problem and try again.";

    // Remembers whether the file is new, since the second question differs: filling an empty file
    // loses nothing, while replacing an existing one discards its definitions.
    bool created = false;
    if (!PathExists(newPath)) {
        int answer = prompt.Ask("The new storage location for the Tallowfin " + Where + " Index\n" +
                                    "folder does not currently contain a Tallowfin CFG file.\n\n" +
                                    "Select OK and the Tallowfin CFG file will be created for you at\n" +
                                    "the new location.\n\n" + "Select Cancel to reselect the Tallowfin folder location.",
                                Buttons::OkCancel, Icon::Question);
        if (answer != IDOK) return false;
        if (!CreateEmpty(newPath)) {
            prompt.Show(cannotCreate);
            return false;
        }
        created = true;
    }
    // Without a current CFG file there is nothing to copy, so the new location is accepted without
    // a second question.
    if (curPath.empty() || !PathExists(curPath) || newPath == curPath) return true;
    // The same file under another name: there is nothing to copy, and recreating
    // it would empty the current definitions.
    if (SamePlace(newPath, curPath)) return true;

    int answer;
    if (created) {
        answer = prompt.Ask("The Tallowfin " + Where + " Index folder location is being\n" +
                                "changed and the new Tallowfin CFG file has been created in\n" + "the new folder.\n\n" +
                                "Select Yes to copy the definitions in the current CFG file\n" +
                                "into the new CFG file.\n\n" + "Select No to leave the new CFG file empty.",
                            Buttons::YesNo, Icon::Question);
    } else {
        answer = prompt.Ask("The " + where + " Tallowfin folder location is being changed\n" +
                                "and a Tallowfin CFG file already exists in the\n" + "new location.\n\n" +
                                "Select Yes to delete the existing CFG file in the\n" +
                                "new location, recreate it, and copy the definitions\n" +
                                "in the current CFG file into the new CFG file.\n\n" +
                                "Select No to leave the new CFG file as is.",
                            Buttons::YesNo, Icon::Question);
        // The existing file is emptied only after a Yes; with No its definitions remain and become
        // the ones in use.
        if (answer == IDYES && !CreateEmpty(newPath)) {
            prompt.Show(cannotCreate);
            return false;
        }
    }
    if (answer != IDYES) return true;
    if (!CopyFileContents(newPath, curPath)) {
        prompt.Show("The Tallowfin CFG file could not be copied from:\n" + curPath + "\nto:\n" + newPath, Icon::Error);
        return false;
    }
    // ApplyLocalLocation and ApplyNetworkLocation read this to decide whether the index folders
    // must follow the definitions.
    m_bDefinitionsCopied = true;
    return true;
}

// Copies the plain files of one folder, without sub-folders or names beginning with ".". Nothing
// is rolled back: after a failure the files copied so far stay in newDir.
bool CStorageSetup::CopyStorageFolder(const std::string& newDir, const std::string& oldDir, bool removeOld) {
    IPrompt& prompt = m_App.Prompt();
    if (!PathExists(newDir) && !MakeDirectories(newDir)) {
        prompt.Show("Could not create the new Tallowfin folder.\n\nCorrect the problem and retry.");
        return false;
    }
    // Copying a folder onto itself would empty every file before reading it.
    if (SamePlace(newDir, oldDir)) return true;
    std::vector<DirEntry> entries;
    // An old folder that cannot be listed counts as having nothing to copy, not as a failure.
    if (!ListDirectory(oldDir, entries)) return true;
    for (const auto& e : entries) {
        if (e.isDir || e.name.empty() || e.name[0] == '.') continue;
        std::string dest = JoinPath(newDir, e.name), source = JoinPath(oldDir, e.name);
        if (!CreateEmpty(dest) || !CopyFileContents(dest, source)) {
            prompt.Show("Cannot create a file in the new Tallowfin folder.\n\nCorrect the problem and retry.");
            return false;
        }
        // Each source goes only after its own copy has succeeded, so a failure part way leaves
        // every file in at least one of the two folders.
        if (removeOld) RemoveFile(source);
    }
    return true;
}

// Each sub-folder of the root is copied one level deep, and files lying directly in the root are
// left out. The old folders are kept, so the previous location stays usable if a later step fails.
bool CStorageSetup::CopyIndexFolders(const std::string& oldRoot, const std::string& newRoot) {
    if (oldRoot.empty() || SamePlace(oldRoot, newRoot)) return true;
    std::vector<DirEntry> entries;
    if (!ListDirectory(oldRoot, entries)) return true;
    for (const auto& e : entries) {
        if (!e.isDir || e.name.empty() || e.name[0] == '.') continue;
        if (!CopyStorageFolder(JoinPath(newRoot, e.name), JoinPath(oldRoot, e.name), false)) return false;
    }
    return true;
}

bool CStorageSetup::ApplyLocalLocation(const std::string& cfgPath) {
    if (!ChangeCFGLocation(false, cfgPath, m_App.m_strLocalCFGLocation)) return false;
    // The CFG file is in place by now, so its folder exists and creating a single level is enough
    // for the root.
    std::string root = LocalIndexRootFor(cfgPath);
    // A file of that name is no index root: the folder cannot be created there.
    if (!IsDirectory(root) && !MakeDirectory(root)) {
        m_App.Prompt().Show("Cannot create the local Tallowfin Index folder.");
        return false;
    }
    if (m_bDefinitionsCopied && !CopyIndexFolders(m_App.m_strLocalIndexRoot, root)) return false;
    // Only now may the fields change: the calls above read them as the old CFG file and the old
    // index root.
    m_App.m_strLocalCFGLocation = cfgPath;
    m_App.m_strLocalIndexRoot = root;
    StoreLocations("LocalCFGLocation", cfgPath, "LocalIndexRoot", root);
    return true;
}

// Turns two display forms of a network path into "\\server\share" form, changing cfgPath and
// folder together. The second step works on the folder the first may just have rewritten. True
// when either applied.
bool CStorageSetup::RewriteNetworkDisplayPath(std::string& cfgPath, std::string& folder) {
    bool changed = false;
    const std::string upper = Upper(cfgPath);
    size_t entire = upper.find("ENTIRE NETWORK");
    if (entire != std::string::npos && entire > 0) {
        // Behind "Entire Network\": the provider and the workgroup, then the server.
        size_t pos = cfgPath.find('\\', entire);
        // Two more separators are passed: in "X\Entire Network\Prov\Group\srv\docs\tallowfin.cfg"
        // pos ends behind "Group", giving "\\srv\docs\tallowfin.cfg" and the folder "\\srv\docs".
        // With fewer parts the path stays unchanged.
        for (int part = 0; part < 2 && pos != std::string::npos; ++part) pos = cfgPath.find('\\', pos + 1);
        if (pos != std::string::npos && pos + 1 < cfgPath.size()) {
            cfgPath = "\\\\" + cfgPath.substr(pos + 1);
            folder = cfgPath.substr(0, cfgPath.rfind('\\'));
            changed = true;
        }
    }
    // The shell's display form of a share: "\\" + share + " on " + server.
    if (folder.size() > 2 && folder[0] == '\\' && folder[1] == '\\') {
        size_t on = Upper(folder).find("ON ", 2);
        if (on != std::string::npos && on >= 3) {
            // For "\\Docs on Srv" the match is at 7, so the share is the 4 characters from 2,
            // "Docs", and the server starts at 10, "Srv". The folder becomes "\\Srv\Docs".
            std::string share = folder.substr(2, on - 1 - 2);
            std::string server = folder.substr(on + 3);
            cfgPath = "\\\\" + server + "\\" + share + "\\tallowfin.cfg";
            folder = cfgPath.substr(0, cfgPath.rfind('\\'));
            changed = true;
        }
    }
    return changed;
}

// Tries the strongest access first and records what worked: 2 for read and write, 1 for read only.
// When nothing works the level keeps its old value.
bool CStorageSetup::TestNetworkAccess(const std::string& cfgPath) {
    CFile f;
    if (f.Open(cfgPath, OpenMode::ReadWrite, Share::Shared)) {
        m_App.m_nNetworkAccess = 2;
        return true;
    }
    // Create empties an existing file, so it is tried only on a missing one. The trial file is
    // removed again so that ChangeCFGLocation still finds the path missing and asks before
    // creating it.
    if (!PathExists(cfgPath) && f.Open(cfgPath, OpenMode::Create, Share::Shared)) {
        f.Close();
        RemoveFile(cfgPath);
        m_App.m_nNetworkAccess = 2;
        return true;
    }
    if (f.Open(cfgPath, OpenMode::Read, Share::Shared)) {
        m_App.m_nNetworkAccess = 1;
        return true;
    }
    m_App.Prompt().Show(std::string("You are attempting to setup a new Tallowfin Index location and\n") +
                        "you do not have the proper access permissions for this task.\n\n" +
                        "The function selected is denied!!");
    return false;
}

bool CStorageSetup::ApplyNetworkLocation(const std::string& folderIn, const std::string& fileName,
                                         std::string* shownCfg, std::string* shownRoot) {
    std::string folder = folderIn;
    std::string cfg = ChosenPath(folder, fileName);
    // The test ignores case and looks at the path as chosen, before the display form is rewritten.
    if (Upper(cfg).find("TFINDEXROOT") == std::string::npos) {
        m_App.Prompt().Show("Selected path does not include TFIndexRoot!\nReselect the folder.");
        return false;
    }
    RewriteNetworkDisplayPath(cfg, folder);
    if (!TestNetworkAccess(cfg)) return false;
    if (!ChangeCFGLocation(true, cfg, m_App.m_strNetworkCFGLocation)) return false;
    // The shown values are filled in before the index folders are copied, so the caller has them
    // even when that copy fails. Either pointer may be null.
    if (shownCfg) *shownCfg = cfg;
    if (shownRoot) *shownRoot = folder;
    if (m_bDefinitionsCopied && !CopyIndexFolders(m_App.m_strNetworkIndexRoot, folder)) return false;
    m_App.m_strNetworkCFGLocation = cfg;
    m_App.m_strNetworkIndexRoot = folder;
    StoreLocations("NetworkCFGLocation", cfg, "NetworkIndexRoot", folder);
    return true;
}

bool CStorageSetup::ParseSearchCount(const std::string& text, int& count) {
    if (text.empty()) return false;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
        // Testing after each digit keeps n far below the long long limit: "2147483647" is
        // accepted, and "2147483648" stops here. count is not changed on a refusal.
        if (n > INT_MAX) return false;
    }
    count = static_cast<int>(n);
    return true;
}

bool CStorageSetup::SetupOk(const std::string& localCfg, const std::string& localIndexRoot,
                            const std::string& searchCountText, bool createLogfile) {
    IPrompt& prompt = m_App.Prompt();
    // The locations are handled before the search count, so a refused count returns false with the
    // new locations already in force, while the count, log and first-run settings keep their
    // values.
    if (localCfg.empty() || localIndexRoot.empty()) {
        prompt.Show("Select the Local Files Location values.");
        return false;
    }
    if (!m_App.m_strLocalCFGLocation.empty()) {
        // A copy made by an earlier OK must not cause index folders to be copied this time.
        ClearDefinitionsCopied();
        (void)ApplyLocalLocation(localCfg);  // when it stops early (after its message) the dialog still goes on
    } else {
        // The default base folder is created when it is first used.
        std::string folder = ParentPath(localCfg);
        if (!folder.empty() && !PathExists(folder)) MakeDirectories(folder);
        CFile f;
        OpenCause cause = OpenCause::None;
        // Opening for read and write first keeps the content of an existing CFG file. Create
        // follows only when the file was not found; after any other failure it could empty a file
        // that is there.
        bool opened = f.Open(localCfg, OpenMode::ReadWrite, Share::Shared, &cause) ||
                      (cause == OpenCause::NotFound && f.Open(localCfg, OpenMode::Create, Share::Shared));
        if (!opened) {
            prompt.Show("Cannot create the Tallowfin CFG file in the selected Tallowfin folder.\n\n"
                        "Correct the problem and retry.");
            return false;
        }
        f.Close();
        m_App.m_strLocalCFGLocation = localCfg;
        m_App.m_strLocalIndexRoot = localIndexRoot;
        StoreLocations("LocalCFGLocation", localCfg, "LocalIndexRoot", localIndexRoot);
    }
    int count = 0;
    if (!ParseSearchCount(searchCountText, count)) {
        prompt.Show("The value selected for the Search save count is incorrect!");
        return false;
    }
    m_App.m_nSearchSaveCount = count;
    m_App.m_bCreateLogfile = createLogfile;
    m_App.m_bFirstRun = false;
    return true;
}

// An existing CFG file or index folder is taken over as it is, and only what is missing gets
// created. Unlike in ApplyLocalLocation, the index root is the caller's choice and need not lie
// beside the CFG file.
bool CStorageSetup::StartUpOk(const std::string& cfgPath, const std::string& indexRoot) {
    IPrompt& prompt = m_App.Prompt();
    if (!PathExists(cfgPath)) {
        // The default base folder is created when it is first used.
        std::string folder = ParentPath(cfgPath);
        if ((!folder.empty() && !PathExists(folder) && !MakeDirectories(folder)) || !CreateEmpty(cfgPath)) {
            prompt.Show("Cannot create the Tallowfin CFG file.");
            return false;
        }
    }
    if (!IsDirectory(indexRoot) && !MakeDirectories(indexRoot)) {
        prompt.Show("Cannot create the Tallowfin Index folder.");
        return false;
    }
    // Reached only once both places exist, so a failed start leaves the fields unchanged and the
    // first run still pending.
    m_App.m_strLocalCFGLocation = cfgPath;
    m_App.m_strLocalIndexRoot = indexRoot;
    StoreLocations("LocalCFGLocation", cfgPath, "LocalIndexRoot", indexRoot);
    m_App.m_bFirstRun = false;
    return true;
}

}  // namespace tallowfin
