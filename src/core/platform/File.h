// File access for the index set and the documents. Every open of a file of the
// index set takes an exclusive, non-blocking flock: a second opener sees a sharing
// violation, as it would on the original platform. Documents open without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tallowfin {

// Why an open failed, in the terms the index-file messages use.
enum class OpenCause { None, NotFound, TooManyOpenFiles, AccessDenied, SharingViolation, Other };

enum class OpenMode {
    Read,       // existing file, read only
    ReadWrite,  // existing file, read and write
    Create,     // create or truncate, read and write
};

enum class Share { Exclusive, Shared };

// Maps an errno value of open(2) to its cause.
OpenCause CauseFromErrno(int err);

// An open folder, so that the files in it are opened by name alone: a search opens
// thousands of documents, most in the folder of the one before, and the kernel then
// walks one path component for each instead of all of them.
class CFolderHandle {
public:
    CFolderHandle() = default;
    ~CFolderHandle() { Close(); }
    CFolderHandle(const CFolderHandle&) = delete;
    CFolderHandle& operator=(const CFolderHandle&) = delete;

    // A descriptor of the folder, kept open while later calls name the same folder; -1
    // when it cannot be opened.
    int For(std::string_view folder);
    void Close();

private:
    int m_fd = -1;
    std::string m_strPath;
};

class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path; on failure returns false and sets cause (when given).
    bool Open(const std::string& path, OpenMode mode, Share share, OpenCause* cause = nullptr);
    // The same, the folder part of path opened through `folders` (as Open where it cannot be).
    bool OpenIn(CFolderHandle& folders, const std::string& path, OpenMode mode, Share share,
                OpenCause* cause = nullptr);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }
    int Fd() const { return m_fd; }

    // Reads up to n bytes at the current position; returns the count read, -1 on error.
    int64_t Read(void* buf, size_t n);
    // Reads exactly n bytes or fails (a short file is a failure).
    bool ReadExact(void* buf, size_t n);
    // Writes all n bytes or fails.
    bool Write(const void* buf, size_t n);
    // Positional forms; they do not move the current position.
    int64_t ReadAt(int64_t offset, void* buf, size_t n) const;
    bool WriteAt(int64_t offset, const void* buf, size_t n);

    bool Seek(int64_t offset);
    int64_t Tell() const;
    int64_t Size() const;
    bool Truncate(int64_t length);
    bool Sync();

private:
    bool OpenAt(int folder, const char* name, const std::string& path, OpenMode mode, Share share, OpenCause* cause);

    int m_fd = -1;
    std::string m_path;
};

// The kill test's view of the changes made to files: when set, the hook is called before
// every write, truncate, remove and rename that CFile, RemoveFile and RenamePath make (and
// the other writers of the index folder), so the test can end the process at a chosen
// change. Nothing but tests sets it.
using ChangeHook = void (*)();
void SetChangeHook(ChangeHook hook);
void NoteChange();

// The fault test's view of the writes: when armed, the nth write from then on (1 = the
// next) fails with errno `err`, as on a full disk (ENOSPC) or a failing one (EIO); with
// `onward` every write after it fails too, as a disk that stays full. A write is one call
// of CFile::Write or CFile::WriteAt, or one whole write of the other writers of the index
// folder, the per-search work file and the profile files. Nothing but tests arms it.
void SetWriteFault(int nth, int err, bool onward = false);
void ClearWriteFault();
// The writes counted since the fault was last armed or cleared.
int WritesCounted();
// Each writer asks before it writes: 0 to go ahead, else the errno the write fails with
// (errno is then set to it too).
int TakeWriteFault();

// The line a write-failure message ends with, naming its cause: "The disk is full." for
// ENOSPC, "The disk quota has been exceeded." for EDQUOT, "The disk reported an
// input/output error." for EIO, "The disk is read-only." for EROFS, else the system's
// text of the errno and a full stop.
std::string WriteFailureCause(int err);

// The modes of what the program creates for an index (document text and its index):
// private to the user (file 0600, folder 0700), unless the folder it is created in
// grants its group write access, as the folder of a Library shared by a group does: the
// group then gets read and write (file 0660, folder 0770). The umask applies on top.
unsigned CreatedFileMode(const std::string& folder);
unsigned CreatedFolderMode(const std::string& parent);

// Copies a whole file in chunks, creating or replacing dest. Returns 0 on success,
// -1 when the source cannot be read, -2 when the destination cannot be written.
int CopyWholeFile(const std::string& source, const std::string& dest, size_t chunk = 64 * 1024);

// Reads a whole file into out. Returns false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Reads a whole document of at most maxBytes into out, for a filter. Returns "" when it
// was read, else the reason its document is refused with: "the file cannot be opened",
// "the file is larger than <maxBytes> bytes" or "the file cannot be read".
std::string ReadDocumentBytes(const std::string& path, int64_t maxBytes, std::string& out);

}  // namespace tallowfin
