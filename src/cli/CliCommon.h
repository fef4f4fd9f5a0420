// Helpers the command groups of tallowfin-cli share: the state of a Library's index,
// the checks that a location can be written, and the readiness check of a search.
#pragma once

#include <string>

#include "cli/CliContext.h"
#include "core/app/Library.h"
#include "core/index/ControlFile.h"
#include "core/index/LibraryChanges.h"  // ControlFileAvailable

namespace tallowfin::cli {

// What a Library's index folder holds.
enum class IndexState { NoFolder, NotPreprocessed, Preprocessed, Incomplete, Unreadable, Unfinished, InUse, Indexed };
struct CIndexStatus {
    IndexState m_State = IndexState::NoFolder;
    CControlCounters m_Counters;  // read when the control file opened
    int m_nLiveItems = 0;         // items of indexed documents (status 'A'), when indexed
    int m_nVoidedItems = 0;       // voided items (status 'D'): changed, deleted or dropped documents
    std::string m_strFolder;
};
CIndexStatus ReadIndexStatus(const CTallowfinApp& app, const CLibrary& lib);
// "indexed", "preprocessed, not indexed", ...
std::string IndexStateText(IndexState state);

// True when a file can be written: it exists and is writable, or it is missing and
// its folder takes new files.
bool CanWriteFile(const std::string& path);
// True when the folder exists and takes new files.
bool CanWriteFolder(const std::string& path);

// The CFG files a change of the Libraries writes (the local one, and the network one
// when the Library is a network Library), and the index root of the Library's scope,
// must be writable; false after the message otherwise.
bool CheckWritableLocations(CCliContext& ctx, const CTallowfinApp& app, const CLibrary& lib, bool indexRoot);


}  // namespace tallowfin::cli
