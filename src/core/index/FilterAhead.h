// Extraction ahead of the indexer: while the indexer scans one PDF in file order,
// worker threads already extract the text of the next few, so that the filters run on
// every core while one thread writes the index. Only texts that came out whole are
// handed over; for any other document the indexer runs the filter itself, with its
// messages and log lines, exactly as without this. At most a window of texts is held.
#pragma once

#include <deque>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace tallowfin {

class CFilterAhead {
public:
    // workers: documents extracted at once; below 1 nothing is extracted ahead.
    explicit CFilterAhead(int workers);
    ~CFilterAhead();  // waits for the extractions under way
    CFilterAhead(const CFilterAhead&) = delete;
    CFilterAhead& operator=(const CFilterAhead&) = delete;

    // The PDFs of the run, as (file number, path), in the order they will be taken.
    void Start(std::vector<std::pair<int, std::string>> documents);
    // The text of file number fn when it was extracted ahead and came out whole.
    // Documents before fn that were never taken are dropped.
    bool Take(int fileNumber, std::string& text);

    // One extractor per core, or 0 on a single core.
    static int DefaultWorkers();

private:
    struct CJob {
        int m_nFileNumber;
        std::future<std::pair<int, std::string>> m_Result;
    };
    void TopUp();

    int m_nWorkers;
    std::vector<std::pair<int, std::string>> m_Documents;
    size_t m_nNext = 0;
    int m_nTaken = -1;  // the last file number asked for
    std::deque<CJob> m_Jobs;
};

}  // namespace tallowfin
