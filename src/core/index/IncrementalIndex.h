// The incremental run: brings an indexed Library up to date by indexing the documents
// that are new or changed, appending their records after the last record of the index,
// and voiding the items of changed and deleted documents; it ends with the
// reorganisation test.
#pragma once

namespace tallowfin {

class CTallowfinApp;
class IProgress;

// Runs over the current Library. dialog stands for the run's modeless dialog ("Indexing
// new or changed files."), which has no bar; it is destroyed before the run returns.
// Returns 0 when done or cancelled, -1 when the run failed (after its message; the index
// is the one before the run), 1 when the user asked for a
// re-index at the reorganisation test or when an earlier run left the index unfinished
// or its control file does not read back (the caller then runs a full index, which
// recovers the set), 2 when the user declined
// the re-index. On success the Library's size text becomes the size of its live
// documents and the Library definitions are saved.
int IncrementalIndex(CTallowfinApp& app, IProgress& dialog);

}  // namespace tallowfin
