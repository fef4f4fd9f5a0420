// Folders and paths. Enumeration is sorted by the upper-cased name, then by the raw
// bytes (the order an NTFS volume returns), so file numbers are the same on every
// machine. Paths use "/"; a folder path never ends with "/" except "/" itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/Time.h"

namespace tallowfin {

struct DirEntry {
    std::string name;      // the entry's name, no folder
    bool isDir = false;    // a folder (a link to a folder counts, see isLink)
    bool isLink = false;   // the entry is a symbolic link
    uint64_t size = 0;     // bytes, for files
    FileTime modified = 0; // last write
};

// Lists dir's entries (no "." or ".."), sorted as described above. Entries that
// cannot be examined (a dangling link) are left out. Returns false when the folder
// cannot be read.
bool ListDirectory(const std::string& dir, std::vector<DirEntry>& out);
// The names of dir's sub-folders that are not symbolic links, sorted the same way. The
// entries' types come from the folder listing where the file system gives them, so
// files cost no stat. Returns false when the folder cannot be read.
bool ListSubfolders(const std::string& dir, std::vector<std::string>& out);

// Whether dir can be read and holds anything but "." and "..": the entries are not
// looked at, so it costs no stat.
bool FolderHasEntries(const std::string& dir);
// The comparison ListDirectory sorts by.
bool DirOrderLess(const std::string& a, const std::string& b);

struct PathInfo {
    bool exists = false;
    bool isDir = false;
    uint64_t size = 0;
    FileTime modified = 0;
};
PathInfo StatPath(const std::string& path);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);

// Creates one folder (its parent must exist). True when it exists afterwards.
bool MakeDirectory(const std::string& path);
// Creates a folder and any missing parents.
bool MakeDirectories(const std::string& path);
bool RemoveFile(const std::string& path);
bool RemoveEmptyDirectory(const std::string& path);
bool RenamePath(const std::string& from, const std::string& to);
// fsyncs a folder, so that the creations, renames and removals in it reach the disk.
bool SyncDirectory(const std::string& path);

// a + "/" + b, without doubling the separator.
std::string JoinPath(const std::string& a, const std::string& b);
// The folder part of a path ("/" for "/x", "" for "x").
std::string ParentPath(const std::string& path);
// The last component.
std::string BaseName(const std::string& path);
// Drops trailing "/" (keeps "/" itself).
std::string TrimTrailingSlash(const std::string& path);

// $HOME, or the password entry's home folder.
std::string HomeDirectory();
// An XDG base folder: the variable when it is set and absolute, else $HOME + fallback.
std::string XdgDirectory(const char* variable, const char* fallbackUnderHome);

}  // namespace tallowfin
