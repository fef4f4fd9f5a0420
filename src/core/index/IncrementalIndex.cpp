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
    app.SaveAllLibraries();
}

void Finish(IProgress& dialog) {
    if (dialog.Exists()) dialog.Destroy();
}

}  // namespace

int IncrementalIndex(CTallowfinApp& app, IProgress& dialog) {
    app.LogFormat("\nIncrementalIndex.");
    if (app.m_pCurLibrary &&
        ReadRunMarker(IndexFolderPath(app, *app.m_pCurLibrary)).m_State == MarkerState::Unfinished) {
        // Nothing to update: the full index the caller runs for 1 recovers the set.
        Finish(dialog);
        return 1;
    }
    CLibraryIndexer indexer(app, dialog);
    if (indexer.OpenLibrary() < 0 || indexer.BuildFolderList(INCRINDEX) < 0 || indexer.EnumerateFiles(INCRINDEX) < 0 ||
        indexer.BeginRun(RunKind::Incremental) < 0) {
        indexer.CloseIndexSet();
        Finish(dialog);
        return 0;
    }

    if (indexer.FilesSelected() == 0) {
        app.LogFormat("\nNo new, deleted or changed documents to index.");
        int result = indexer.WriteControlFile();
        indexer.CloseIndexSet();
        indexer.EndRun();
        Finish(dialog);
        if (result < 0) return 0;
        StoreSizeText(app, indexer);
        return result;
    }

    app.LogFormat("\n%d documents to be indexed.", indexer.FilesSelected());
    int result = indexer.IndexLibrary(INCRINDEX);
    if (result < 0 || result == 1) {
        indexer.CloseIndexSet();
        // Stopped before its first block write, the run changed nothing. Otherwise the
        // block files and the control file disagree: the marker stays.
        if (!indexer.BlocksWritten()) indexer.EndRun();
        Finish(dialog);
        return 0;
    }
    result = indexer.WriteControlFile();
    indexer.CloseIndexSet();
    indexer.EndRun();
    Finish(dialog);
    if (result < 0) return 0;
    app.LogFormat("\nIndexing complete");
    StoreSizeText(app, indexer);
    return result;
}

}  // namespace tallowfin
