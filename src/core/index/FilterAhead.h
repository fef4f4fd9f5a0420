// Work ahead of the indexer: while the indexer takes one document in file order,
// worker threads already do the costly part of the next ones (a PDF's text extraction;
// a plain text document's tokenising, TokenisedText.h), so that this runs on every core
// while one thread writes the index. The workers run ahead as far as the
// texts held allow (a budget of bytes, not a count of documents), so a large document
// in extraction does not leave the other workers idle. Only texts that came out whole
// are handed over, in file order; for any other document the indexer runs the filter
// itself, with its messages and log lines, exactly as without this.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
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

    // The work on one document: true when its result came out whole.
    using Work = std::function<bool(int fileNumber, const std::string& path, std::string& result)>;

    // workers: documents extracted at once; below 1 nothing is extracted ahead.
    // budget: no new extraction starts while the texts held reach it (the texts under
    // way may take it past by their own size). work: what is done to each document;
    // without it, the PDF filter's extraction of its text.
    explicit CFilterAhead(int workers, size_t budget = kDefaultBudget, Work work = Work());
    ~CFilterAhead();  // waits for the extractions under way
    CFilterAhead(const CFilterAhead&) = delete;
    CFilterAhead& operator=(const CFilterAhead&) = delete;

    // The documents of the run, as (file number, path), in the order they will be taken:
    // ascending file numbers.
    void Start(std::vector<std::pair<int, std::string>> documents);
    // The result of file number fn when it was made ahead and came out whole.
    // Documents before fn that were never taken are dropped; fn is waited for, whether
    // under way or not yet started (the workers then start it next). Left to the caller
    // when no worker runs or fn is not one of the documents.
    bool Take(int fileNumber, std::string& text);

    // One extractor per usable core (at most 8), or 0 on a single core.
    static int DefaultWorkers();

private:
    struct CResult {
        bool m_bDone = false;
        bool m_bWhole = false;
        std::string m_strText;
    };
    void RunWorker();
    size_t Cost(const CResult& result) const;

    int m_nWorkers;
    const size_t m_nBudget;
    Work m_Work;
    std::vector<std::pair<int, std::string>> m_Documents;
    std::vector<std::thread> m_Threads;

    std::mutex m_Mutex;
    std::condition_variable m_Room;  // a worker may start the next document
    std::condition_variable m_Done;  // an extraction has finished
    bool m_bStop = false;
    size_t m_nNext = 0;                 // the next document a worker starts
    int m_nTaken = -1;                  // the last file number asked for
    int m_nWaitingFor = -1;             // the file number the indexer waits for, or -1
    int m_nIdle = 0;                    // workers waiting for room
    size_t m_nHeld = 0;                 // bytes of the results held
    std::map<int, CResult> m_Results;   // by file number: under way or done, not yet taken
};

}  // namespace tallowfin
