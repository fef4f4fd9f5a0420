// The vector file: the search engine's scratch store of result vectors, one fixed file
// per user, held under an exclusive lock so that only one search runs at a time.
//
// "tfindex.###" in $XDG_RUNTIME_DIR/tallowfin, or in ~/.cache/Tallowfin when there is no
// runtime folder; the folder is private (0700), the file 0600, opened without following
// a symbolic link. A sequence of slots of 8,192 bytes. With T terms in the search, the
// vector of item i of block b lies in slot b x (T + 1) + i + 1:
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

    // $XDG_RUNTIME_DIR/tallowfin/tfindex.### when XDG_RUNTIME_DIR is an absolute path,
    // else ~/.cache/Tallowfin/tfindex.###.
    static std::string DefaultPath();

    // Creates (or empties) the file at path, making its folder private, and takes the
    // exclusive lock. False, with the cause, when it cannot be opened or another process
    // holds it (SharingViolation), or when the folder or file is not a private one of
    // this user (a link, another owner: AccessDenied).
    bool Create(const std::string& path, OpenCause* cause = nullptr);
    void Close();
    // Closes the file and deletes it when this object created it (errors ignored).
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
    bool OpenAt(const std::string& path, bool truncate, OpenCause* cause);

    int m_fd = -1;
    std::string m_strPath;
    bool m_bCreated = false;
};

}  // namespace tallowfin
