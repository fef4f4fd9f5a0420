// Extraction of PDF texts ahead of the indexer, on worker threads.
#include "core/index/FilterAhead.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "core/index/PdfFilter.h"

namespace tallowfin {

CFilterAhead::CFilterAhead(int workers) : m_nWorkers(workers) {}

CFilterAhead::~CFilterAhead() {
    for (CJob& job : m_Jobs)
        if (job.m_Result.valid()) job.m_Result.wait();
}

int CFilterAhead::DefaultWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? static_cast<int>(std::min(cores, 8u)) : 0;
}

void CFilterAhead::Start(std::vector<std::pair<int, std::string>> documents) {
    m_Documents = std::move(documents);
    m_nNext = 0;
    if (m_nWorkers > 0 && !m_Documents.empty()) PreparePdfFilter();  // the module opened before any worker runs
    TopUp();
}

void CFilterAhead::TopUp() {
    while (m_nWorkers > 0 && static_cast<int>(m_Jobs.size()) < m_nWorkers && m_nNext < m_Documents.size()) {
        const auto& [fileNumber, path] = m_Documents[m_nNext];
        if (fileNumber <= m_nTaken) {  // already asked for and extracted by the indexer
            ++m_nNext;
            continue;
        }
        try {
            m_Jobs.push_back({fileNumber, std::async(std::launch::async, [path = path] {
                                  std::pair<int, std::string> out;
                                  out.first = ExtractPdfTextQuietly(path, out.second);
                                  return out;
                              })});
        } catch (const std::system_error&) {
            m_nWorkers = 0;  // no thread to be had: the indexer extracts the rest itself
            return;
        }
        ++m_nNext;
    }
}

bool CFilterAhead::Take(int fileNumber, std::string& text) {
    m_nTaken = fileNumber;
    while (!m_Jobs.empty() && m_Jobs.front().m_nFileNumber < fileNumber) {
        m_Jobs.front().m_Result.wait();
        m_Jobs.pop_front();
    }
    bool taken = false;
    if (!m_Jobs.empty() && m_Jobs.front().m_nFileNumber == fileNumber) {
        std::pair<int, std::string> result = m_Jobs.front().m_Result.get();
        m_Jobs.pop_front();
        if (result.first == 1) {
            text = std::move(result.second);
            taken = true;
        }
    }
    TopUp();
    return taken;
}

}  // namespace tallowfin
