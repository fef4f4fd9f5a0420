// The verification workers.
#include "core/search/VerifyPool.h"

#include <algorithm>
#include <system_error>

#include "core/platform/Cores.h"

namespace tallowfin {

CVerifyPool::CVerifyPool(CTallowfinApp& app, const std::string& indexFolder, const std::vector<CSearchTerm>& terms,
                         int proximity, int workers)
    : m_nProximity(proximity) {
    m_Terms.reserve(terms.size());
    for (const CSearchTerm& t : terms) m_Terms.emplace_back(t.Text(), t.SkipOffset(), t.Operator());
    m_pCallerText = std::make_unique<CDocumentText>(app);
    m_pCallerText->SetIndexFolder(indexFolder);
    m_pCallerText->SetQuiet(true);
    m_pCallerText->HoldFolders(true);  // the pool lasts one run
    for (int i = 0; i < workers; ++i) {
        auto text = std::make_unique<CDocumentText>(app);
        text->SetIndexFolder(indexFolder);
        text->SetQuiet(true);
        text->HoldFolders(true);
        try {
            m_Threads.emplace_back([this, t = text.get()] { Work(*t); });
        } catch (const std::system_error&) {
            break;  // the threads started so far do the work
        }
        m_Texts.push_back(std::move(text));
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

void CVerifyPool::Submit(const std::shared_ptr<CVerifyJob>& job) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(job);
    }
    m_Ready.notify_one();
}

void CVerifyPool::Finish(const std::shared_ptr<CVerifyJob>& job) {
    // While the job is not judged the calling thread judges queued jobs itself, this
    // one first, rather than wait idle for a worker.
    for (;;) {
        std::shared_ptr<CVerifyJob> next;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (job->m_bDone) return;
            const auto queued = std::find(m_Queue.begin(), m_Queue.end(), job);
            if (queued != m_Queue.end()) {
                next = job;
                m_Queue.erase(queued);
            } else if (!m_Queue.empty()) {
                next = std::move(m_Queue.front());
                m_Queue.pop_front();
            } else {
                m_Finished.wait(lock, [&] { return job->m_bDone || !m_Queue.empty(); });
                continue;
            }
        }
        Judge(*next, *m_pCallerText);
        if (next == job) return;
    }
}

void CVerifyPool::Judge(CVerifyJob& job, CDocumentText& text) {
    const int cached = text.CachedTexts(), filtered = text.FilteredTexts();
    try {
        CFileVerifier verifier(m_Terms, m_nProximity, text, job.m_Bits, job.m_Doc, true);
        job.m_Judgement = verifier.Judge();
    } catch (const std::exception&) {
        // Out of memory on a huge text, say: the engine judges the file itself.
        job.m_Judgement = CFileJudgement{};
        job.m_Judgement.m_Verdict = FileVerdict::Retry;
    }
    // The text is dropped once judged: the memory held is bounded by the jobs under way.
    text.Release();
    job.m_nCachedTexts = text.CachedTexts() - cached;
    job.m_nFilteredTexts = text.FilteredTexts() - filtered;
    std::lock_guard<std::mutex> lock(m_Mutex);
    job.m_bDone = true;
}

void CVerifyPool::Work(CDocumentText& text) {
    for (;;) {
        std::shared_ptr<CVerifyJob> job;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Ready.wait(lock, [&] { return m_bStop || !m_Queue.empty(); });
            if (m_bStop) return;
            job = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        Judge(*job, text);
        m_Finished.notify_all();
    }
}

}  // namespace tallowfin
