// Verification on all cores: worker threads judge candidate files while the engine
// walks the file items in order. A job carries one file's candidate bits (a copy:
// no other file's judgement touches a file's records) and comes back with the
// verdict and the bits as verification left them; the engine takes the jobs back in
// file order and applies them as its own single-threaded run would, so the result
// list, the vectors and the vector file come out the same.
//
// Workers ask nothing and write no log line: a document they cannot read quietly
// comes back as Retry, and the engine judges it again on its own thread, asking the
// user in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/search/DocumentText.h"
#include "core/search/FileVerifier.h"
#include "core/search/SearchTerm.h"

namespace tallowfin {

class CTallowfinApp;

// The candidate bits of one file's records, one byte per term and record.
class CFileBits : public ICandidateBits {
public:
    CFileBits() = default;
    CFileBits(int terms, int firstRecord, int lastRecord)
        : m_nFirst(firstRecord), m_nRecords(lastRecord - firstRecord + 1),
          m_Bits(static_cast<size_t>(terms) * static_cast<size_t>(m_nRecords), 0) {}
    bool TermBit(int term, int record) override {
        const size_t i = Index(term, record);
        return i < m_Bits.size() && m_Bits[i] != 0;
    }
    void ClearTermBit(int term, int record) override {
        const size_t i = Index(term, record);
        if (i < m_Bits.size()) m_Bits[i] = 0;
    }
    void SetTermBit(int term, int record) {
        const size_t i = Index(term, record);
        if (i < m_Bits.size()) m_Bits[i] = 1;
    }

private:
    size_t Index(int term, int record) const {
        if (record < m_nFirst || record >= m_nFirst + m_nRecords) return SIZE_MAX;
        return static_cast<size_t>(term) * static_cast<size_t>(m_nRecords) + static_cast<size_t>(record - m_nFirst);
    }

    int m_nFirst = 0;
    int m_nRecords = 0;
    std::vector<uint8_t> m_Bits;
};

struct CVerifyJob {
    int m_nFile = -1;
    CDocumentRef m_Doc;
    CFileBits m_Bits;  // in: the bits before verification; out: after it
    CFileJudgement m_Judgement;
    int m_nCachedTexts = 0, m_nFilteredTexts = 0;
    bool m_bDone = false;  // under the pool's lock
};

class CVerifyPool {
public:
    // terms: copied (text, skip offset, operator). Starts the workers; Workers() is 0
    // when no thread could be started.
    CVerifyPool(CTallowfinApp& app, const std::string& indexFolder, const std::vector<CSearchTerm>& terms,
                int proximity, int workers);
    ~CVerifyPool();  // the jobs not yet begun are dropped; the workers finish theirs
    CVerifyPool(const CVerifyPool&) = delete;
    CVerifyPool& operator=(const CVerifyPool&) = delete;

    int Workers() const { return static_cast<int>(m_Threads.size()); }
    void Submit(const std::shared_ptr<CVerifyJob>& job);
    // Returns once the job is judged. Meanwhile the calling thread judges the jobs no
    // worker has begun, this one first, instead of waiting idle.
    void Finish(const std::shared_ptr<CVerifyJob>& job);

    // One worker per usable core but the caller's (at most 7), which judges jobs too
    // while it waits: 0 on a single core. A worker more than that only takes turns with
    // the others and costs each hand-over.
    static int DefaultWorkers();

private:
    void Work(CDocumentText& text);
    void Judge(CVerifyJob& job, CDocumentText& text);

    std::vector<CSearchTerm> m_Terms;
    int m_nProximity;
    std::mutex m_Mutex;
    std::condition_variable m_Ready;     // a job was queued, or stop
    std::condition_variable m_Finished;  // a job was judged
    std::deque<std::shared_ptr<CVerifyJob>> m_Queue;
    bool m_bStop = false;
    std::vector<std::unique_ptr<CDocumentText>> m_Texts;  // one per worker
    std::unique_ptr<CDocumentText> m_pCallerText;        // the calling thread's
    std::vector<std::thread> m_Threads;
};

}  // namespace tallowfin
