// The incremental run over the indexer's mode-2 machinery.
#include "core/index/IncrementalIndex.h"

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/RunMarker.h"
#include "core/platform/Progress.h"

namespace tallowfin {

namespace {

// The size text of the Library after the run: the total size of its live documents.
void StoreSizeText(CTallowfinApp& app, const CLibraryIndexer& indexer) {
    if (!app.m_pCurLibrary) return;
    uint64_t live = 0;
    if (indexer.Counters().m_nCtlCount > 0)
        for (const CFileItem& item : indexer.Items())
            if (item.m_cStatus == kStatusIndexed) live += item.m_nSize;
    app.m_pCurLibrary->m_strLibrarySize = CLibraryIndexer::IncrementalSizeText(live);
    (void)app.SaveAllLibraries();  // a failed save has told the user; the index stands
}

void Finish(IProgress& dialog) {
    if (dialog.Exists()) dialog.Destroy();
}

}  // namespace

int IncrementalIndex(CTallowfinApp& app, IProgress& dialog) {
    app.LogFormat("\nIncrementalIndex.");
    if (app.m_pCurLibrary &&
        ReadRunMarker(IndexFolderPath(app, *app.m_pCurLibrary)).SetIsUnfinished()) {
        // Nothing to update: the full index the caller runs for 1 recovers the set.
        Finish(dialog);
        return 1;
    }
    CLibraryIndexer indexer(app, dialog);
    int ready = indexer.OpenLibrary();
    if (ready >= 0) ready = indexer.BuildFolderList(INCRINDEX);
    if (ready >= 0) ready = indexer.EnumerateFiles(INCRINDEX);
    if (ready >= 0) ready = indexer.BeginRun(RunKind::Incremental);
    if (ready < 0) {
        indexer.CloseIndexSet();
        Finish(dialog);
        // A control file that does not read back is rebuilt by the full index.
        return ready == CLibraryIndexer::kNeedsFullIndex ? 1 : -1;
    }

    if (indexer.FilesSelected() == 0) {
        app.LogFormat("\nNo new, deleted or changed documents to index.");
        int result = indexer.WriteControlFile();
        if (result < 0) {
            indexer.AbandonRun();
            Finish(dialog);
            return -1;
        }
        indexer.CloseIndexSet();
        indexer.EndRun();
        Finish(dialog);
        indexer.ShowSkippedFolders();
        StoreSizeText(app, indexer);
        return result;
    }

    app.LogFormat("\n%d documents to be indexed.", indexer.FilesSelected());
    int result = indexer.IndexLibrary(INCRINDEX);
    if (result < 0 || result == 1) {
        // Everything was written aside: the set is the one before the run.
        indexer.AbandonRun();
        Finish(dialog);
        return result < 0 ? -1 : 0;
    }
    result = indexer.WriteControlFile();
    if (result < 0) {
        indexer.AbandonRun();
        Finish(dialog);
        return -1;
    }
    indexer.CloseIndexSet();
    indexer.EndRun();
    Finish(dialog);
    indexer.ShowSkippedFolders();
    app.LogFormat("\nIndexing complete");
    StoreSizeText(app, indexer);
    return result;
}

}  // namespace tallowfin
