// The index folder, the existence and soundness tests on its files, their deletion,
// and the fixed texts of the index-file messages.
#include "core/index/IndexFolder.h"

#include <sys/stat.h>
#include "core/index/RefusedDocuments.h"
#include "core/index/TextCache.h"
#include "core/index/TrigramPostings.h"

#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/BlockFile.h"
#include "core/index/ControlFile.h"
#include "core/index/RunMarker.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/platform/Prompt.h"

namespace tallowfin {

std::string ControlFilePath(const std::string& indexFolder) { return JoinPath(indexFolder, kControlFileName); }
std::string TableFilePath(const std::string& indexFolder) { return JoinPath(indexFolder, kTableFileName); }
std::string WorkFilePath(const std::string& indexFolder) { return JoinPath(indexFolder, kWorkFileName); }
// An empty name is handed on as it is and not joined to the folder, so the caller can tell a block
// number out of range.
std::string BlockFilePath(const std::string& indexFolder, int block) {
    std::string name = BlockFileName(block);
    return name.empty() ? name : JoinPath(indexFolder, name);
}

IndexLocation LocationOf(const CLibrary& library) {
    return library.IsNetwork() ? IndexLocation::Network : IndexLocation::Local;
}

// Returns a reference into app, so it is valid only as long as app and shows later changes of the
// root.
const std::string& IndexRoot(const CTallowfinApp& app, IndexLocation location) {
    return location == IndexLocation::Network ? app.m_strNetworkIndexRoot : app.m_strLocalIndexRoot;
}

// The Library's name is the folder's name under the root, so two Libraries of one name in the same
// location would share an index folder.
std::string IndexFolderPath(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName) {
    return JoinPath(IndexRoot(app, location), libraryName);
}

std::string IndexFolderPath(const CTallowfinApp& app, const CLibrary& library) {
    return IndexFolderPath(app, LocationOf(library), library.m_strName);
}

int CreateIndexFolder(IPrompt& prompt, const std::string& indexFolder) {
    // The index folder holds document text: private to the user unless its root is a
    // folder shared by a group (CreatedFolderMode).
    if (!indexFolder.empty()) {
        const std::string root = ParentPath(indexFolder);
        // A folder that is already there is accepted as it stands; its mode is not changed.
        if (IsDirectory(indexFolder)) return 0;
        // IsDirectory is asked again after a failed mkdir, because another process may have made
        // the folder since the test above. A relative name without a parent takes its mode from
        // ".", and an empty name never gets here and goes straight to the message.
        if ((root.empty() || MakeDirectories(root)) &&
            (::mkdir(indexFolder.c_str(), CreatedFolderMode(root.empty() ? "." : root)) == 0 || IsDirectory(indexFolder)))
            return 0;
    }
    prompt.Show(Format("Could not create the Tallowfin Index folder:\n      \"%s\"\n", indexFolder.c_str()) +
                "Check the folder name or its path for errors.");
    return -1;
}

bool IndexFolderExists(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName) {
    return IsDirectory(IndexFolderPath(app, location, libraryName));
}

bool TableFileExists(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName) {
    return PathExists(TableFilePath(IndexFolderPath(app, location, libraryName)));
}

// The folder is tested first, as no run can recover a set whose folder is gone. The run marker is
// read only when the table file is missing, and only kControlUnfinished excuses that; a run still
// putting its files in place does not.
int CheckIndexableFolder(const CTallowfinApp& app, const CLibrary& library) {
    const IndexLocation where = LocationOf(library);
    const std::string& name = library.m_strName;
    if (!IndexFolderExists(app, where, name)) {
        app.Prompt().Show(Format("The Tallowfin Index folder for the Library:\n     \"%s\"\n", name.c_str()) +
                          Format("is missing from the Tallowfin Index folder:\n     \"%s\"\n",
                                 IndexRoot(app, where).c_str()) +
                          "Delete the Library and re-create it.");
        return -1;
    }
    // A run that was interrupted may have left the table file missing: the full index
    // that recovers the set writes a new one.
    if (!TableFileExists(app, where, name) && CheckIndexRun(app, where, name) != kControlUnfinished) {
        app.Prompt().Show(Format("One of the required Index files for the Library:\n      \"%s\"\n", name.c_str()) +
                          "has been deleted or does not exist!!\n" + "Delete the Library and recreate it.");
        return -1;
    }
    return 0;
}

// The flags add up: with only the control file present the result is 2 + 4 = 6. The tests look at
// existence alone; what the control file holds is for CheckControlFile.
int CheckIndexFiles(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName) {
    const std::string folder = IndexFolderPath(app, location, libraryName);
    int flags = 0;
    if (!PathExists(ControlFilePath(folder))) flags |= kControlFileMissing;
    if (!PathExists(BlockFilePath(folder, 0))) flags |= kBlockFile0Missing;
    if (!PathExists(TableFilePath(folder))) flags |= kTableFileMissing;
    return flags;
}

// Only one message is shown even if several files are missing. Block file 0 is tested last,
// because its advice to index the Library fits only when the control file and the table file are
// there: flags 6 give the table file's message.
std::string CheckIndexFilesMessage(int flags, const std::string& libraryName) {
    const char* name = libraryName.c_str();
    if (flags & kControlFileMissing)
        return Format("The Control file is missing from Library:\n      \"%s\"\n", name) +
               "Delete the Library and recreate it.";
    if (flags & kTableFileMissing)
        return Format("The Setup information is missing for Library:\n      \"%s\"\n", name) +
               "You should delete the Library and recreate it!!";
    if (flags & kBlockFile0Missing)
        return Format("The Tallowfin Index for the Library:\n      \"%s\"\n", name) +
               "is missing or has not been created.\n" + "You must Index the Library before Searching.";
    return std::string();
}

// Reports by message number, to be turned into text by IndexMessageText, while CheckControlFile
// reports by kControl results for the search start.
int OpenControlFile(CFile& file, const std::string& path, CControlCounters& counters, OpenMode mode) {
    OpenCause cause = OpenCause::None;
    // Readers share the file; two runs are kept apart by the run marker.
    if (!file.Open(path, mode, Share::Shared, &cause)) return OpenFailureMessage(IndexFile::Control, cause);
    // Only the two counts that must not be negative are tested here. A ctlcount of 0 passes,
    // though CheckControlCounters rejects it, and the other three counters are not looked at, so a
    // Library that holds kNotIndexedMarker in them can still be opened.
    if (!ReadControlCounters(file, counters) || counters.m_nCtlCount < 0 || counters.m_nDirCount < 0) {
        file.Close();
        return 614;
    }
    return 0;
}

// There is no early return: each failing test overwrites the result, so the order of the tests
// decides which message the user sees. With a ctlcount of 0 and kNotIndexedMarker in all three
// middle counters, the result is kControlNotIndexed and the user is told to index, not that the
// index is corrupt.
int CheckControlCounters(const CControlCounters& c) {
    int result = kControlValid;
    if (c.m_nCtlCount <= 0 || c.m_nCtlCount > kMaxFileItems) result = kControlBadCtlCount;
    // The order of this list matters as well: a bad last record number overrides a marker found in
    // the deleted count.
    const struct {
        int32_t value;
        int32_t limit;
    } counters[] = {{c.m_nDelCount, kMaxDelCount}, {c.m_nBlkCount, kMaxBlkCount}, {c.m_nLastRec, kMaxLastRec}};
    for (const auto& k : counters) {
        // The marker is compared before the range is tested, so that it is not reported as a bad
        // counter.
        if (k.value == kNotIndexedMarker) result = kControlNotIndexed;
        else if (k.value < 0 || k.value > k.limit) result = kControlBadCounter;
    }
    // Tested last, a bad folder count overrides every result above, also kControlNotIndexed.
    if (c.m_nDirCount < 0 || c.m_nDirCount > kMaxFolders) result = kControlBadDirCount;
    return result;
}

// A set being published and a set left half published look alike on disk, and only the marker's
// state tells them apart. The first gives kControlCannotOpen, whose message asks for a retry, the
// second kControlUnfinished, whose message asks for a reindex.
int CheckIndexRun(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName) {
    const CMarkerInfo marker = ReadRunMarkerAfterPublication(IndexFolderPath(app, location, libraryName));
    if (marker.SetIsSound()) return kControlValid;
    return marker.m_State == MarkerState::InProgress ? kControlCannotOpen : kControlUnfinished;
}

int CheckControlFile(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName) {
    // The marker comes first, since counters read from a half published set would say nothing
    // sound about it.
    if (int run = CheckIndexRun(app, location, libraryName); run != kControlValid) return run;
    const std::string path = ControlFilePath(IndexFolderPath(app, location, libraryName));
    CFile file;
    const OpenMode mode = app.m_nNetworkAccess == 2 ? OpenMode::ReadWrite : OpenMode::Read;
    // The cause of the failure is not asked for: a missing file, a denied access and a sharing
    // violation all give the same result here, unlike in OpenControlFile.
    if (!file.Open(path, mode, Share::Shared)) return kControlCannotOpen;
    CControlCounters counters;
    // Too short to hold the counters: its data is bad.
    if (!ReadControlCounters(file, counters)) return kControlBadCounter;
    return CheckControlCounters(counters);
}

// Bad item and folder counts share a text that asks for a reindex, while a bad counter among the
// other three asks for the Library to be deleted. kControlValid falls to the default and gives the
// empty text.
std::string CheckControlFileMessage(int result, const std::string& libraryName) {
    const char* name = libraryName.c_str();
    switch (result) {
    case kControlCannotOpen:
        return Format("The Control file for the Library:\n      \"%s\"\n", name) +
               "does not exist or it could be in use by another process.\n" +
               "Fix this problem and retry the search!!\n\n" + "NOTE:\tIf the Control file is not in current use\n" +
               "     \tdelete the Library and recreate it.";
    case kControlBadCtlCount:
    case kControlBadDirCount:
        return Format("The Tallowfin Index for the Library:\n      \"%s\"\n", name) +
               "has been corrupted. Reindex the Library.\n";
    case kControlNotIndexed:
        return Format("The Tallowfin Index for the Library:\n      \"%s\"\n", name) +
               "has not been created. Index the Library.\n";
    case kControlBadCounter:
        return Format("The Control file for the Library:\n      \"%s\"\n", name) +
               "has been corrupted and contains bad data.\n" + "Try deleting the Library and recreating it.";
    case kControlUnfinished:
        return Format("The Tallowfin Index for the Library:\n      \"%s\"\n", name) +
               "was left unfinished by an interrupted index run. Reindex the Library.\n";
    default: return std::string();
    }
}

int OpenFailureMessage(IndexFile file, OpenCause cause) {
    // Each file has four numbers in a row: not found, access denied, sharing violation, other. A
    // sharing violation on block file 0 is thus 606 + 2 = 608. Too many open files has the one
    // number 601 for all three files.
    int base = file == IndexFile::Control ? 602 : file == IndexFile::Block0 ? 606 : 610;
    switch (cause) {
    case OpenCause::None: return 0;
    case OpenCause::TooManyOpenFiles: return 601;
    case OpenCause::NotFound: return base;
    case OpenCause::AccessDenied: return base + 1;
    case OpenCause::SharingViolation: return base + 2;
    case OpenCause::Other: return base + 3;
    }
    // Reached only by a value outside the enumeration, which is treated like Other.
    return base + 3;
}

// The order of 602 to 613 must stay in step with the base numbers and offsets in
// OpenFailureMessage; 614 comes from OpenControlFile when the counters are unusable.
std::string IndexMessageText(int id) {
    switch (id) {
    case 601:
        return "Could not open the Control file for the selected Library.\nToo many files currently open for "
               "processing.\nResolve this problem and try again.";
    case 602: return "Could not find the Control file for the selected Library.\nCorrect the problem and try again.";
    case 603:
        return "Access to the Control file for the selected Library has been denied.\nResolve this problem and try "
               "again.";
    case 604:
        return "A sharing violation has occured on the Control file for the selected Library.\nResolve this problem "
               "and try again.";
    case 605:
        return "An unspecified error occured accessing the Control file for the selected Library.\nTry to resolve "
               "this problem and try again.";
    case 606: return "Could not find the Index file for the selected Library.\nResolve the problem and try again.";
    case 607:
        return "Access to the Index file for the selected Library has been denied.\nResolve this problem and try "
               "again.";
    case 608:
        return "A sharing violation has occured on the Index file for the selected Library.\nResolve this problem "
               "and try again.";
    case 609:
        return "An unspecified error occured accesing the Index file for the selected Library.\nTry to resolve this "
               "problem and try again.";
    case 610: return "Could not find the Table file for the selected Library.\nResolve the problem and try again.";
    case 611:
        return "Access to the Table file for the selected Library has been denied.\nResolve this problem and try "
               "again.";
    case 612:
        return "A sharing violation has occured on the Table file for the selected Library.\nResolve this problem "
               "and try again.";
    case 613:
        return "An unspecified error occured accessing the table file for the specified Library.\nTry to resolve "
               "this problem and try again.";
    case 614: return "The Control file is corrupt.\nResolve the problem and try again.";
    default: return std::string();
    }
}

int DeleteBlockFiles(const std::string& indexFolder) {
    int deleted = 0;
    for (int block = 0; block <= kMaxBlockNumber; ++block) {
        const std::string path = BlockFilePath(indexFolder, block);
        // Stops at the first gap in the numbering, so later files stay; DeleteIndexSetFiles goes
        // through all the numbers instead.
        if (!PathExists(path)) break;
        // A file that cannot be removed is left out of the count, but the loop goes on to the next
        // one.
        if (RemoveFile(path)) ++deleted;
    }
    return deleted;
}

void DeleteIndexSetFiles(CFile& controlFile, const std::string& indexFolder) {
    // Closed first, so that the caller's open file does not keep the removed one alive on disk.
    controlFile.Close();
    // With the control file gone first, a deletion that stops midway leaves a set that
    // CheckIndexFiles reports as lacking it. The results of the removals are not looked at, so the
    // caller is not told of a file that stayed.
    RemoveFile(ControlFilePath(indexFolder));
    // Every block file, also one past a gap in the numbering.
    for (int block = 0; block <= kMaxBlockNumber; ++block) {
        const std::string path = BlockFilePath(indexFolder, block);
        if (PathExists(path)) RemoveFile(path);
    }
    RemoveFile(WorkFilePath(indexFolder));
    RemoveFile(TableFilePath(indexFolder));
    // These three belong to the set being deleted and go with it, so that the next index does not
    // find the data of the old one beside it.
    DeleteTextCache(indexFolder);
    DeleteTrigramPostings(indexFolder);
    DeleteRefusedList(indexFolder);
}

void DeleteIndexFiles(CFile& controlFile, const std::string& indexFolder) {
    DeleteIndexSetFiles(controlFile, indexFolder);
    // The marker goes last. No marker means a sound set to CheckIndexRun, so removing it earlier
    // would let a deletion cut short pass for a finished run; this way an unfinished set is still
    // reported as unfinished until its files have been dealt with.
    RemoveFile(JoinPath(indexFolder, kRunMarkerTempName));
    RemoveFile(JoinPath(indexFolder, kRunMarkerName));
}

}  // namespace tallowfin
