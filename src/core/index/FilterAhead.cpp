// Work ahead of the indexer (PDF texts, tokenised text documents), on worker threads.
#include "core/index/FilterAhead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "core/index/PdfFilter.h"
#include "core/platform/Cores.h"

namespace tallowfin {

namespace {
// What a result costs beside its text, so that a run of documents that give no text
// still holds the window.
constexpr size_t kResultCost = 4096;
}  // namespace

CFilterAhead::CFilterAhead(int workers, size_t budget, Work work)
    : m_nWorkers(std::max(workers, 0)), m_nBudget(budget), m_Work(std::move(work)) {}

CFilterAhead::~CFilterAhead() {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bStop = true;
    }
    m_Room.notify_all();
    for (std::thread& thread : m_Threads) thread.join();
}

int CFilterAhead::DefaultWorkers() { return DefaultWorkerCount(); }

size_t CFilterAhead::Cost(const CResult& result) const { return kResultCost + result.m_strText.size(); }

void CFilterAhead::Start(std::vector<std::pair<int, std::string>> documents) {
    m_Documents = std::move(documents);
    if (m_nWorkers == 0 || m_Documents.empty()) return;
    if (!m_Work) PreparePdfFilter();  // the module opened before any worker runs
    const size_t threads = std::min(static_cast<size_t>(m_nWorkers), m_Documents.size());
    for (size_t i = 0; i < threads; ++i) {
        try {
            m_Threads.emplace_back([this] { RunWorker(); });
        } catch (const std::system_error&) {
            break;  // fewer threads to be had: those started do the work; none, the indexer does
        }
    }
}

void CFilterAhead::RunWorker() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        // Documents are started in file order, so the one the indexer waits for was
        // started before any held result that follows it: the budget cannot stall it.
        // Small documents make the hand-over frequent: nobody is woken who does not wait.
        ++m_nIdle;
        m_Room.wait(lock, [&] { return m_bStop || (m_nNext < m_Documents.size() && m_nHeld < m_nBudget); });
        --m_nIdle;
        if (m_bStop) return;
        const auto& [fileNumber, path] = m_Documents[m_nNext++];
        if (fileNumber < m_nTaken) continue;  // passed over by the indexer
        m_Results[fileNumber];
        m_nHeld += kResultCost;
        lock.unlock();
        std::string text;
        bool whole = false;
        try {
            whole = m_Work ? m_Work(fileNumber, path, text) : ExtractPdfTextQuietly(path, text) == 1;
        } catch (const std::bad_alloc&) {
            text = std::string();  // too large to hold: the indexer tries it itself
        }
        lock.lock();
        auto at = m_Results.find(fileNumber);
        if (fileNumber < m_nTaken) {  // passed over while under way: nobody will take it
            m_Results.erase(at);
            m_nHeld -= kResultCost;
            if (m_nIdle > 0 && m_nNext < m_Documents.size()) m_Room.notify_all();
            continue;
        }
        at->second.m_bDone = true;
        at->second.m_bWhole = whole;
        if (whole) {
            at->second.m_strText = std::move(text);
            m_nHeld += at->second.m_strText.size();
        }
        if (fileNumber == m_nWaitingFor) m_Done.notify_all();
    }
}

bool CFilterAhead::Take(int fileNumber, std::string& text) {
    if (m_Threads.empty()) return false;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_nTaken = fileNumber;
    // Drop the finished results before fn; those still under way drop themselves.
    for (auto at = m_Results.begin(); at != m_Results.end() && at->first < fileNumber;) {
        if (!at->second.m_bDone) {
            ++at;
            continue;
        }
        m_nHeld -= Cost(at->second);
        at = m_Results.erase(at);
    }
    // A document no worker has started yet is started next: the workers pass over the
    // ones before it.
    const auto later = std::lower_bound(m_Documents.begin() + static_cast<std::ptrdiff_t>(m_nNext), m_Documents.end(),
                                        fileNumber, [](const auto& d, int fn) { return d.first < fn; });
    const bool pending = later != m_Documents.end() && later->first == fileNumber;
    bool taken = false;
    if (pending || m_Results.count(fileNumber)) {
        m_nWaitingFor = fileNumber;
        if (pending && m_nIdle > 0) m_Room.notify_all();
        m_Done.wait(lock, [&] {
            const auto at = m_Results.find(fileNumber);
            return at != m_Results.end() && at->second.m_bDone;
        });
        m_nWaitingFor = -1;
        const auto at = m_Results.find(fileNumber);
        m_nHeld -= Cost(at->second);
        if (at->second.m_bWhole) {
            text = std::move(at->second.m_strText);
            taken = true;
        }
        m_Results.erase(at);
    }
    const bool room = m_nIdle > 0 && m_nNext < m_Documents.size() && m_nHeld < m_nBudget;
    lock.unlock();
    if (room) m_Room.notify_all();
    return taken;
}

}  // namespace tallowfin
