// Extraction ahead of the indexer: while the indexer scans one PDF in file order,
// worker threads already extract the texts of the next ones, so that the filters run on
// every core while one thread writes the index. The workers run ahead as far as the
// texts held allow (a budget of bytes, not a count of documents), so a large document
// in extraction does not leave the other workers idle. Only texts that came out whole
// are handed over, in file order; for any other document the indexer runs the filter
// itself, with its messages and log lines, exactly as without this.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tallowfin {

class CFilterAhead {
public:
    static constexpr size_t kDefaultBudget = size_t{64} << 20;

    // workers: documents extracted at once; below 1 nothing is extracted ahead.
    // budget: no new extraction starts while the texts held reach it (the texts under
    // way may take it past by their own size).
    explicit CFilterAhead(int workers, size_t budget = kDefaultBudget);
    ~CFilterAhead();  // waits for the extractions under way
    CFilterAhead(const CFilterAhead&) = delete;
    CFilterAhead& operator=(const CFilterAhead&) = delete;

    // The PDFs of the run, as (file number, path), in the order they will be taken.
    void Start(std::vector<std::pair<int, std::string>> documents);
    // The text of file number fn when it was extracted ahead and came out whole.
    // Documents before fn that were never taken are dropped; fn is waited for when it
    // is under way, and left to the caller when no worker has started it.
    bool Take(int fileNumber, std::string& text);

    // One extractor per usable core (at most 8), or 0 on a single core.
    static int DefaultWorkers();

private:
    struct CResult {
        bool m_bDone = false;
        bool m_bWhole = false;
        std::string m_strText;
    };
    void Work();
    size_t Cost(const CResult& result) const;

    int m_nWorkers;
    const size_t m_nBudget;
    std::vector<std::pair<int, std::string>> m_Documents;
    std::vector<std::thread> m_Threads;

    std::mutex m_Mutex;
    std::condition_variable m_Room;  // a worker may start the next document
    std::condition_variable m_Done;  // an extraction has finished
    bool m_bStop = false;
    size_t m_nNext = 0;                 // the next document a worker starts
    int m_nTaken = -1;                  // the last file number asked for
    size_t m_nHeld = 0;                 // bytes of the results held
    std::map<int, CResult> m_Results;   // by file number: under way or done, not yet taken
};

}  // namespace tallowfin
