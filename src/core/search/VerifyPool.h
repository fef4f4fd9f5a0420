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
//
// A thread takes the queued jobs a group at a time, as many as it judges in about a
// tenth of a millisecond, and reads the first pieces of the group's plain texts in one
// batch (CFileBatch) before it judges them in turn.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/FileBatch.h"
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
    CPieceRequest m_Piece;  // a plain text's first piece (m_nLength 0: none to read)
    bool m_bDone = false;   // under the pool's lock
};

class CVerifyPool {
public:
    using CGroup = std::vector<std::shared_ptr<CVerifyJob>>;

    // terms: copied (text, skip offset, operator). Until StartWorkers the calling thread
    // judges every job itself, in Finish.
    CVerifyPool(CTallowfinApp& app, const std::string& indexFolder, const std::vector<CSearchTerm>& terms,
                int proximity);
    ~CVerifyPool();  // the jobs not yet begun are dropped; the workers finish theirs
    CVerifyPool(const CVerifyPool&) = delete;
    CVerifyPool& operator=(const CVerifyPool&) = delete;

    // Starts the worker threads (those that can be started), once.
    void StartWorkers(int workers);
    int Workers() const { return static_cast<int>(m_Threads.size()); }
    // Queues the jobs, in order.
    void Submit(const CGroup& jobs);
    // Returns once the job is judged. Meanwhile the calling thread judges the jobs no
    // worker has begun, this one first, instead of waiting idle.
    void Finish(const std::shared_ptr<CVerifyJob>& job);

    // One worker per usable core but the caller's (at most 7), which judges jobs too
    // while it waits: 0 on a single core. A worker more than that only takes turns with
    // the others and costs each hand-over.
    static int DefaultWorkers();

private:
    using CQueue = std::deque<std::shared_ptr<CVerifyJob>>;
    // What a thread judging jobs keeps between them.
    struct CJudge {
        CJudge(CTallowfinApp& app, const std::string& indexFolder);
        CDocumentText m_Text;
        CFileBatch m_Batch;
        CGroup m_Taken;  // the jobs it judges next
        std::vector<CPieceRequest*> m_Pieces;
    };
    void Work(CJudge& judge);
    // The jobs a thread takes from the queue's front at once. Under the lock.
    size_t Share() const;
    // Moves to judge.m_Taken n queued jobs from `at` on (as many as there are, at most
    // a batch). Under the lock.
    void Take(CQueue::iterator at, size_t n, CJudge& judge);
    // Reads the first pieces of the jobs taken in one batch and judges them in turn.
    void Run(CJudge& judge);
    void Judge(CVerifyJob& job, CJudge& judge);

    CTallowfinApp& m_App;
    std::string m_strIndexFolder;
    std::vector<CSearchTerm> m_Terms;
    int m_nProximity;
    std::mutex m_Mutex;
    std::condition_variable m_Ready;     // a job was queued, or stop
    std::condition_variable m_Finished;  // the awaited job was judged
    const CVerifyJob* m_pAwaited = nullptr;  // under the lock: the job the caller waits for
    CQueue m_Queue;
    bool m_bStop = false;
    std::atomic<int64_t> m_nJobNs{5000};  // what judging a job costs, about (an estimate)
    std::vector<std::unique_ptr<CJudge>> m_Judges;  // one per worker
    std::unique_ptr<CJudge> m_pCallerJudge;        // the calling thread's
    std::vector<std::thread> m_Threads;
};

}  // namespace tallowfin
