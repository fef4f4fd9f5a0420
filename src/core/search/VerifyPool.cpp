// The verification workers.
#include "core/search/VerifyPool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/platform/Cores.h"

namespace tallowfin {

CVerifyPool::CJudge::CJudge(CTallowfinApp& app, const std::string& indexFolder) : m_Text(app) {
    m_Text.SetIndexFolder(indexFolder);
    m_Text.SetQuiet(true);
    m_Text.HoldFolders(true);  // the pool lasts one run
}

CVerifyPool::CVerifyPool(CTallowfinApp& app, const std::string& indexFolder, const std::vector<CSearchTerm>& terms,
                         int proximity)
    : m_App(app), m_strIndexFolder(indexFolder), m_nProximity(proximity) {
    m_Terms.reserve(terms.size());
    for (const CSearchTerm& t : terms) {
        m_Terms.emplace_back(t.Text(), t.SkipOffset(), t.Operator());
        m_Terms.back().m_bIndexFoldsAccents = t.m_bIndexFoldsAccents;
    }
    m_pCallerJudge = std::make_unique<CJudge>(app, indexFolder);
}

void CVerifyPool::StartWorkers(int workers) {
    if (!m_Threads.empty()) return;
    for (int i = 0; i < workers; ++i) {
        auto judge = std::make_unique<CJudge>(m_App, m_strIndexFolder);
        try {
            m_Threads.emplace_back([this, j = judge.get()] { Work(*j); });
        } catch (const std::system_error&) {
            break;  // the threads started so far do the work
        }
        m_Judges.push_back(std::move(judge));
    }
}

CVerifyPool::~CVerifyPool() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
        m_Queue.clear();
    }
    m_Ready.notify_all();
    for (std::thread& t : m_Threads) t.join();
}

int CVerifyPool::DefaultWorkers() { return std::max(0, std::min(UsableCores(), 8) - 1); }

void CVerifyPool::Submit(const CGroup& jobs) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.insert(m_Queue.end(), jobs.begin(), jobs.end());
    }
    if (jobs.size() > 1) m_Ready.notify_all();
    else m_Ready.notify_one();
}

void CVerifyPool::Finish(const std::shared_ptr<CVerifyJob>& job) {
    // While the job is not judged the calling thread judges queued jobs itself, this
    // one and those after it first, rather than wait idle for a worker.
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (job->m_bDone) return;
            const auto queued = std::find(m_Queue.begin(), m_Queue.end(), job);
            if (queued != m_Queue.end()) {
                Take(queued, Share(), *m_pCallerJudge);
            } else if (!m_Queue.empty()) {
                Take(m_Queue.begin(), Share(), *m_pCallerJudge);
            } else {
                // Only the queue's owner adds to it, so nothing but this job's end can end
                // the wait; the worker that judges it wakes this thread, no other.
                m_pAwaited = job.get();
                m_Finished.wait(lock, [&] { return job->m_bDone; });
                m_pAwaited = nullptr;
                continue;
            }
        }
        Run(*m_pCallerJudge);
    }
}

size_t CVerifyPool::Share() const {
    // As many as are judged in about a tenth of a millisecond, so that a thread holding
    // slow documents keeps the others waiting no longer; no more than half of what is
    // queued, so that the other threads find work too; a few at least where there are,
    // since a batch of fewer saves little.
    constexpr int64_t kGroupNs = 100'000;
    constexpr size_t kFewest = 8;
    const int64_t jobNs = std::max<int64_t>(1, m_nJobNs.load(std::memory_order_relaxed));
    const auto byCost = static_cast<size_t>(std::max<int64_t>(1, kGroupNs / jobNs));
    return std::min(byCost, std::max(std::min(m_Queue.size(), kFewest), m_Queue.size() / 2));
}

void CVerifyPool::Take(CQueue::iterator at, size_t n, CJudge& judge) {
    const auto count =
        static_cast<std::ptrdiff_t>(std::min({n, CFileBatch::kMaxFiles, static_cast<size_t>(m_Queue.end() - at)}));
    judge.m_Taken.assign(at, at + count);
    m_Queue.erase(at, at + count);
}

void CVerifyPool::Run(CJudge& judge) {
    const auto start = std::chrono::steady_clock::now();
    judge.m_Pieces.clear();
    for (const auto& j : judge.m_Taken)
        if (j->m_Piece.m_nLength > 0) judge.m_Pieces.push_back(&j->m_Piece);
    if (!judge.m_Pieces.empty()) judge.m_Batch.Read(judge.m_Pieces);
    for (const auto& j : judge.m_Taken) Judge(*j, judge);
    // What a job costs, the latest groups weighing most (threads updating it at once may
    // lose a sample).
    const auto judged = static_cast<int64_t>(judge.m_Taken.size());
    judge.m_Taken.clear();
    if (judged == 0) return;
    const auto ns = std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count();
    const int64_t was = m_nJobNs.load(std::memory_order_relaxed);
    m_nJobNs.store((3 * was + ns / judged) / 4, std::memory_order_relaxed);
}

void CVerifyPool::Judge(CVerifyJob& job, CJudge& judge) {
    CDocumentText& text = judge.m_Text;
    const int cached = text.CachedTexts(), filtered = text.FilteredTexts();
    try {
        text.SetDocument(job.m_Doc);
        CPieceRequest& piece = job.m_Piece;
        if (piece.m_bRead) {
            const bool eof = piece.m_Bytes.size() < piece.m_nLength;  // a short read ends at the file's end
            text.GivePiece(piece.m_nOffset, piece.m_Bytes, eof);
        }
        CFileVerifier verifier(m_Terms, m_nProximity, text, job.m_Bits, job.m_Doc, true);
        job.m_Judgement = verifier.Judge();
    } catch (const std::exception&) {
        // Out of memory on a huge text, say: the engine judges the file itself.
        job.m_Judgement = CFileJudgement{};
        job.m_Judgement.m_Verdict = FileVerdict::Retry;
    }
    // The text is dropped once judged: the memory held is bounded by the jobs under way.
    text.Release();
    job.m_Piece.m_Bytes = {};
    job.m_nCachedTexts = text.CachedTexts() - cached;
    job.m_nFilteredTexts = text.FilteredTexts() - filtered;
    bool awaited = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        job.m_bDone = true;
        awaited = m_pAwaited == &job;
    }
    if (awaited) m_Finished.notify_one();
}

void CVerifyPool::Work(CJudge& judge) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Ready.wait(lock, [&] { return m_bStop || !m_Queue.empty(); });
            if (m_bStop) return;
            Take(m_Queue.begin(), Share(), judge);
        }
        Run(judge);
    }
}

}  // namespace tallowfin
