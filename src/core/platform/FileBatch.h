// Pieces of many files read with few system calls. Verifying a search opens thousands
// of small documents, and each open, read and close is a system call of its own, which
// on a virtual machine costs more than the work it asks for. Where the kernel offers
// io_uring (5.17 and later, not switched off or filtered out), a batch of files goes
// over in one call: per file an open into the ring's own table of descriptors, a read
// linked after it and a close after that. Where the ring cannot be set up, nothing is
// read and the caller reads its files the usual way; a file the ring could not open or
// read is left unread in the same way, so every failure is met where it always was.
//
// A batch is used by one thread at a time; each thread that reads keeps its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tallowfin {

struct CPieceRequest {
    const char* m_pszPath = nullptr;     // in: the file (outlives the read)
    int64_t m_nOffset = 0;               // in: where the piece begins
    size_t m_nLength = 0;                // in: the bytes wanted
    std::vector<unsigned char> m_Bytes;  // out: the bytes read, fewer than wanted where the file ends
    bool m_bRead = false;                // out: false when the file was not read here
};

class CFileBatch {
public:
    // The most files one Read takes; requests after them are left unread.
    static constexpr size_t kMaxFiles = 32;

    CFileBatch();
    ~CFileBatch();
    CFileBatch(const CFileBatch&) = delete;
    CFileBatch& operator=(const CFileBatch&) = delete;

    // True when reads go through a ring: it is set up on the first call.
    bool Usable();
    // Reads the requests' pieces (each m_Bytes is reused for its bytes). Without a
    // ring every request comes back unread.
    void Read(std::span<CPieceRequest* const> requests);

private:
    class CRing;
    std::unique_ptr<CRing> m_pRing;
    bool m_bTried = false;
};

}  // namespace tallowfin
