// The index run on a worker thread. The worker never touches the dialog: it leaves
// what it reports in atomics and a locked text, and a timer on the window thread
// copies them to the dialog and the dialog's Cancel and existence back.
#include "gui/library/IndexRun.h"

#include "core/platform/Format.h"
#include "gui/app/WorkerRun.h"

#include <QTimer>

#include <atomic>
#include <mutex>

namespace tallowfin::gui {
namespace {

// A report waits about this long at most before it shows, and a press of Cancel as long before the
// work can see it.
constexpr int kDialogRefreshMs = 30;

class CWorkerProgress : public IProgress {
public:
    // Taking the dialog's state here lets the work see a dialog that was cancelled or destroyed
    // before the first timer tick.
    explicit CWorkerProgress(IProgress& dialog) : m_Dialog(dialog) { TakeDialogState(); }

    // ---- the worker's side ---------------------------------------------------------------
    bool Exists() const override { return m_bExists; }
    bool Cancelled() const override { return m_bCancelled; }
    void SetRange(int lower, int upper) override {
        m_nLower = lower;
        m_nUpper = upper;
        // Set after both bounds, so that a Refresh which finds the flag also finds the bounds
        // stored.
        m_bRangeSet = true;
    }
    void SetPos(int pos) override { m_nPos = pos; }
    void SetSizeText(const std::string& text) override {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_strSizeText = text;
        m_bSizeTextSet = true;
    }
    void SetDone(int documents, int64_t bytes) override {
        // Stored before the count: Refresh passes nothing on while the count is 0, so the first
        // count it shows has its bytes in place.
        m_nBytes = bytes;
        m_nDocuments = documents;
    }
    // Events belong to the window thread, so the worker has nothing to pump.
    void PumpMessages() override {}
    void Destroy() override {
        // The worker sees Exists turn false at once; the dialog itself goes at the next Refresh.
        m_bDestroyWanted = true;
        m_bExists = false;
    }

    // ---- the window thread's side ----------------------------------------------------------
    void Refresh() {
        // The flag is cleared before the bounds are read, so a range set in between raises it
        // again and is passed on at the next tick.
        if (m_bRangeSet.exchange(false)) m_Dialog.SetRange(m_nLower, m_nUpper);
        // The initial -1 means that no position was reported yet, and the bar is then left alone.
        if (m_nPos >= 0) m_Dialog.SetPos(m_nPos);
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_bSizeTextSet) m_Dialog.SetSizeText(m_strSizeText);
            m_bSizeTextSet = false;
        }
        if (m_nDocuments > 0) m_Dialog.SetDone(m_nDocuments, m_nBytes);
        if (m_bDestroyWanted.exchange(false) && m_Dialog.Exists()) m_Dialog.Destroy();
        TakeDialogState();
    }
    CIndexTally Tally() const { return {m_nDocuments, m_nBytes}; }

private:
    void TakeDialogState() {
        // Both states only ever move one way, so a Destroy asked for by the worker is not undone
        // by a dialog that still exists.
        if (!m_Dialog.Exists()) m_bExists = false;
        if (m_Dialog.Cancelled()) m_bCancelled = true;
    }

    IProgress& m_Dialog;
    std::atomic<bool> m_bExists{true}, m_bCancelled{false}, m_bDestroyWanted{false};
    std::atomic<bool> m_bRangeSet{false};
    std::atomic<int> m_nLower{0}, m_nUpper{100}, m_nPos{-1}, m_nDocuments{0};
    std::atomic<int64_t> m_nBytes{0};
    std::mutex m_Mutex;
    std::string m_strSizeText;
    bool m_bSizeTextSet = false;
};

}  // namespace

int RunIndexWork(CTallowfinApp& app, IProgress& dialog, const std::function<int(IProgress&)>& work,
                 CIndexTally* tally) {
    CWorkerProgress progress(dialog);
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&progress] { progress.Refresh(); });
    refresh.start(kDialogRefreshMs);
    const int result = RunOnWorker(app, [&] { return work(progress); }, true);
    refresh.stop();
    // Delivers what the work reported after the last tick, a wanted Destroy included; without it
    // the dialog could stay open or show old counts.
    progress.Refresh();
    if (tally) *tally = progress.Tally();
    return result;
}

std::string IndexSummaryText(const std::string& libraryName, const CIndexTally& tally, const std::string& sizeText,
                             const std::vector<std::pair<std::string, std::string>>& refused) {
    constexpr size_t kListed = 10;
    std::string text = Format("The Library \"%s\" is indexed: %d document%s, %s.", libraryName.c_str(),
                              tally.m_nDocuments, tally.m_nDocuments == 1 ? "" : "s", sizeText.c_str());
    if (refused.empty()) return text;
    text += refused.size() == 1 ? std::string("\n\n1 document could not be read and is found by its name only:")
                                : Format("\n\n%d documents could not be read and are found by their names only:",
                                         static_cast<int>(refused.size()));
    // With 13 refused documents, indexes 0 to 9 are listed and the line below adds "and 3 more";
    // with exactly 10 there is no such line.
    for (size_t i = 0; i < refused.size() && i < kListed; ++i)
        text += "\n  " + refused[i].first + " (" + refused[i].second + ")";
    if (refused.size() > kListed) text += Format("\n  and %d more", static_cast<int>(refused.size() - kListed));
    return text;
}

}  // namespace tallowfin::gui
