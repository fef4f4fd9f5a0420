// Shared helpers of the commands.
#include "cli/CliCommon.h"

#include <unistd.h>

#include <ostream>
#include <vector>

#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"

namespace tallowfin::cli {

// Works out what state a Library's index is in, words that state for the user, and checks
// beforehand whether the files of a change can be written. ReadIndexStatus goes from the cheap
// questions to the costly ones and returns at the first that settles the state: folder, running or
// broken-off index run, missing files, control file, counters, items. The run comes before the
// files because an index still being written may lack some. Live and voided items are counted only
// when the counters are valid.
CIndexStatus ReadIndexStatus(const CTallowfinApp& app, const CLibrary& lib) {
    CIndexStatus status;
    IndexLocation where = LocationOf(lib);
    status.m_strFolder = IndexFolderPath(app, where, lib.m_strName);
    if (!IndexFolderExists(app, where, lib.m_strName)) return status;
    switch (CheckIndexRun(app, where, lib.m_strName)) {
    case kControlValid: break;
    case kControlUnfinished: status.m_State = IndexState::Unfinished; return status;
    default: status.m_State = IndexState::InUse; return status;
    }
    int flags = CheckIndexFiles(app, where, lib.m_strName);
    if (flags & kTableFileMissing) {
        status.m_State = IndexState::NotPreprocessed;
        return status;
    }
    if (flags & kControlFileMissing) {
        status.m_State = IndexState::Incomplete;
        return status;
    }
    CFile control;
    if (OpenControlFile(control, ControlFilePath(status.m_strFolder), status.m_Counters, OpenMode::Read) != 0) {
        status.m_State = IndexState::Unreadable;
        return status;
    }
    int check = CheckControlCounters(status.m_Counters);
    if (check == kControlValid) {
        CControlFileData data;
        if (ReadControlFile(control, data, false) != 0) {
            status.m_State = IndexState::Unreadable;
            return status;
        }
        // Items with any other status are in neither count, so the two need not add up to the
        // number of items.
        for (const CFileItem& item : data.m_Items)
            if (item.m_cStatus == kStatusIndexed)
                ++status.m_nLiveItems;
            else if (item.m_cStatus == kStatusVoided)
                ++status.m_nVoidedItems;
    }
    control.Close();
    // Valid counters alone do not make an index usable: without block file 0 it is reported as
    // incomplete, although its items were counted.
    if (check == kControlNotIndexed)
        status.m_State = IndexState::Preprocessed;
    else if (check != kControlValid)
        status.m_State = IndexState::Unreadable;
    else
        status.m_State = (flags & kBlockFile0Missing) ? IndexState::Incomplete : IndexState::Indexed;
    return status;
}

std::string IndexStateText(IndexState state) {
    switch (state) {
    case IndexState::NoFolder: return "no index folder";
    case IndexState::NotPreprocessed: return "not preprocessed";
    case IndexState::Preprocessed: return "preprocessed, not indexed";
    case IndexState::Incomplete: return "incomplete (index files missing)";
    case IndexState::Unreadable: return "control file unreadable or unsound";
    case IndexState::Unfinished: return "unfinished (an index run was interrupted; index it again)";
    case IndexState::InUse: return "being indexed by another process";
    case IndexState::Indexed: return "indexed";
    }
    return "";
}

bool CanWriteFolder(const std::string& path) {
    // Making a file in a folder takes both write and search permission on it.
    return IsDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

bool CanWriteFile(const std::string& path) {
    // A writable file is not enough, since it is replaced through its folder: for an ordinary
    // user, a 0644 file in a 0555 folder gives false.
    if (PathExists(path)) return access(path.c_str(), W_OK) == 0 && CanWriteFolder(ParentPath(path));
    return CanWriteFolder(ParentPath(path));
}

bool CheckWritableLocations(CCliContext& ctx, const CTallowfinApp& app, const CLibrary& lib, bool indexRoot) {
    // The CFG file is replaced through a temp file beside it, so its folder must take
    // new files as well.
    std::vector<std::string> files{app.m_strLocalCFGLocation};
    if (lib.IsNetwork()) files.push_back(app.m_strNetworkCFGLocation);
    // An empty location counts as not writable. The first failure ends the check, so the user sees
    // one message at a time.
    for (const std::string& file : files)
        if (file.empty() || !CanWriteFile(file)) {
            ctx.Err() << "The CFG file cannot be written: " << file << "\n";
            return false;
        }
    // Callers that leave the index folders alone pass false and skip this part.
    if (indexRoot) {
        const std::string& root = IndexRoot(app, LocationOf(lib));
        if (root.empty() || !CanWriteFolder(root)) {
            ctx.Err() << "The index folder cannot be written: " << root << "\n";
            return false;
        }
    }
    return true;
}


}  // namespace tallowfin::cli
