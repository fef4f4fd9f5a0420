// The vector file: the search engine's scratch store of result vectors, a work file of
// its own for each search, so that any number of searches run side by side.
//
// The work folder is $XDG_RUNTIME_DIR/tallowfin when XDG_RUNTIME_DIR is an absolute path,
// else ~/.cache/Tallowfin; it must be a real folder of this user, and is made 0700. Each
// search creates "tfindex-<pid>-<n>.###" there (pid: the process id in decimal; n: a
// count of this process's work files from 1, in decimal, raised until the name is free)
// with O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600, and holds an exclusive flock on it while it
// lives; the file is removed when the search ends. A work file of a process that was
// killed is left behind without its lock: every Create first removes each file of the
// folder named "tfindex-*.###" that is a regular file of this user and whose lock can be
// taken (a file removed under a living search would cost that search nothing: it reads
// and writes through its open descriptor only).
//
// A sequence of slots of 8,192 bytes. With T terms in the search, the vector of item i of
// block b lies in slot b x (T + 1) + i + 1:
//   offset (b x (T + 1) + i + 1) x 8,192   item -1: the block's combined result vector
//                                          items 0 to T-1: the terms' own vectors
// A vector holds one bit per record of the block (bit k = 0x80 >> (k % 8) of byte k / 8)
// and is BlockRowBytes(lastrec, b) bytes long: ceil((m + 1) / 8) with
// m = min(lastrec - 65,536 x b, 65,535).
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/File.h"

namespace tallowfin {

class CVectorFile {
public:
    CVectorFile() = default;
    ~CVectorFile() { Close(); }
    CVectorFile(const CVectorFile&) = delete;
    CVectorFile& operator=(const CVectorFile&) = delete;

    // $XDG_RUNTIME_DIR/tallowfin when XDG_RUNTIME_DIR is an absolute path, else
    // ~/.cache/Tallowfin.
    static std::string DefaultFolder();

    // Creates a new work file of this search in folder (made private first, left-overs
    // of killed searches removed) and takes its lock. False, with the cause, when the
    // folder or the file cannot be made, or when the folder is not a real folder of this
    // user (a link, another owner: AccessDenied).
    bool Create(const std::string& folder, OpenCause* cause = nullptr);
    // Removes the work files that killed processes left in folder (see above); the count.
    static int RemoveLeftovers(const std::string& folder);
    void Close();
    // Closes the file and removes it (errors ignored).
    void Delete();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_strPath; }

    // Byte offset of the slot of item (-1 for the result vector) of block, T = terms.
    static int64_t SlotOffset(int terms, int item, int block);
    // Writes length bytes of vector into its slot; the bytes written, or -1.
    int64_t WriteVectorFile(int terms, int item, int block, const void* vector, int length);
    // Reads length bytes of the slot into vector; the bytes read (fewer at the end of
    // the file), or -1.
    int64_t ReadVectorFile(int terms, int item, int block, void* vector, int length);

private:
    int m_fd = -1;
    std::string m_strPath;
};

}  // namespace tallowfin
