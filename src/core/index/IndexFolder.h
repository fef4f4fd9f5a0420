// The index folder of a Library and the tests the Library dialogs, the search start
// and the indexer make on it: which files of the set exist, whether the control file
// opens and holds sound counters, and the deletion of the set. Also the fixed texts of
// the index-file messages 601 to 614.
#pragma once

#include <string>

#include "core/index/IndexFormat.h"
#include "core/platform/File.h"

namespace tallowfin {

class CTallowfinApp;
class CLibrary;
class IPrompt;
struct CControlCounters;

// Paths of the files of an index folder.
std::string ControlFilePath(const std::string& indexFolder);
std::string TableFilePath(const std::string& indexFolder);
std::string WorkFilePath(const std::string& indexFolder);
std::string BlockFilePath(const std::string& indexFolder, int block);  // empty outside 0 to 1,295

// Where a Library's index lives: the network index root for scope "4", else the local one.
enum class IndexLocation { Local, Network };
IndexLocation LocationOf(const CLibrary& library);
const std::string& IndexRoot(const CTallowfinApp& app, IndexLocation location);
// index root + "/" + Library name.
std::string IndexFolderPath(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName);
std::string IndexFolderPath(const CTallowfinApp& app, const CLibrary& library);

// Creates the index folder (and missing parents). 0, or -1 after "Could not create the
// Tallowfin Index folder: ..." through the prompt.
int CreateIndexFolder(IPrompt& prompt, const std::string& indexFolder);

// True when the index folder exists.
bool IndexFolderExists(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName);
// True when the table file exists in the index folder.
bool TableFileExists(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName);

// Flags of the missing files; 0 when all three exist.
enum : int { kControlFileMissing = 1, kBlockFile0Missing = 2, kTableFileMissing = 4 };
int CheckIndexFiles(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName);
// The tests an Index command makes before it asks anything: the Library's index folder
// must exist, and its table file unless an interrupted run left the set unfinished (the
// full index that recovers it makes a new one). 0, or -1 after the message that names
// what is missing.
int CheckIndexableFolder(const CTallowfinApp& app, const CLibrary& library);
// The search start's message for the flags (tested in the order 1, 4, 2); empty for 0.
std::string CheckIndexFilesMessage(int flags, const std::string& libraryName);

// Opens the control file (without a lock: readers share it) and reads its five counters.
// 0 on success, the file left open; otherwise the number of the message to show (601,
// 602, 603, 604, 605 by the cause of an open failure; 614 when the file is too short to
// hold the counters or ctlcount or dircount is negative), the file closed.
int OpenControlFile(CFile& file, const std::string& path, CControlCounters& counters,
                    OpenMode mode = OpenMode::ReadWrite);

// Results of CheckControlFile.
enum : int {
    kControlValid = 0,
    kControlCannotOpen = 1,
    kControlBadCtlCount = 2,
    kControlBadDirCount = 3,
    kControlNotIndexed = 4,
    kControlBadCounter = 5,
    kControlUnfinished = 6,  // an index run ended before the set was sound (RunMarker.h)
};
// The test of the run marker that comes before every other test of the set (RunMarker.h):
// 0 when the set is the last finished run's (no marker, or a run writing aside beside
// it); kControlCannotOpen while a run is still putting its files in place after the
// wait; kControlUnfinished for a set a run left half published.
int CheckIndexRun(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName);
// CheckIndexRun first; then opens the control file (read-only unless the network access
// level is 2), tests the five counters (a later failing test overrides an earlier one)
// and closes it again. A file too short to hold the counters holds bad data: 5.
int CheckControlFile(const CTallowfinApp& app, IndexLocation location, const std::string& libraryName);
// The tests of CheckControlFile on counters already read.
int CheckControlCounters(const CControlCounters& counters);
// The search start's message for a CheckControlFile result; empty for 0.
std::string CheckControlFileMessage(int result, const std::string& libraryName);

// The files of the set whose open failure has a message of its own.
enum class IndexFile { Control, Block0, Table };
// The message number (601-613) for an open failure of that file; 0 for OpenCause::None.
int OpenFailureMessage(IndexFile file, OpenCause cause);
// The text of message 601 to 614; empty for any other number.
std::string IndexMessageText(int id);

// Deletes block files 0, 1, 2, ... up to the first that does not exist; the number deleted.
int DeleteBlockFiles(const std::string& indexFolder);
// Closes the control file and deletes the control file, every block file, the work
// file and the table file: the files an index run writes. The run marker stays.
void DeleteIndexSetFiles(CFile& controlFile, const std::string& indexFolder);
// DeleteIndexSetFiles and the run marker: the set is absent, which is sound. The folder
// stays.
void DeleteIndexFiles(CFile& controlFile, const std::string& indexFolder);

}  // namespace tallowfin
