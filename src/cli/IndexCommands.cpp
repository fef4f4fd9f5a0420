// tallowfin-cli index, check and dump-index: index runs of a Library, the tests a
// search makes before it starts, and a listing of what the control file holds.
#include <ostream>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/IndexRun.h"
#include "cli/TerminalProgress.h"
#include "core/app/LibraryEditing.h"
#include "core/index/IncrementalIndex.h"
#include "core/index/IndexFolder.h"
#include "core/index/IndexRunChoice.h"
#include "core/index/LibraryIndexer.h"
#include "core/index/RefusedDocuments.h"
#include "core/index/TextCache.h"
#include "core/index/TrigramPostings.h"
#include "core/platform/Directory.h"
#include "core/platform/Format.h"
#include "core/search/SearchStart.h"

namespace tallowfin::cli {

namespace {

// "<name>: <n> documents refused, indexed by name only", then one line per reason with
// its count; nothing when none was refused.
void PrintRefusedSummary(CCliContext& ctx, const std::string& name, const std::vector<CRefusedDocument>& refused) {
    // An empty list prints nothing, so index and check show no refusal text for a Library without
    // refused documents.
    if (refused.empty()) return;
    ctx.Out() << name << ": " << refused.size() << (refused.size() == 1 ? " document" : " documents")
              << " refused, indexed by name only (tallowfin-cli check --refused lists them)\n";
    for (const auto& [reason, count] : RefusalCounts(refused)) ctx.Out() << "  " << count << "\t" << reason << "\n";
}

}  // namespace

// Success is judged from the index on disk, not from the run's return value alone. The app is
// loaded anew on each call, so the function can be repeated, but it reads ctx.m_nCancelAnswers
// without clearing it: a caller that repeats it has to set that to 0 first, as RunIndexAll does.
int RunIndex(CCliContext& ctx, const CIndexOptions& o) {
    ctx.m_bCancelOnError = o.m_bCancelOnError;
    ctx.m_nDefaultYesNo = IDNO;  // the reorganisation question
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(o.m_strName);
    if (!app) return kExitFailure;
    CLibrary& lib = *app->m_pCurLibrary;
    // Both tests stand before the run is chosen, so a refusal here ends the command before any
    // indexing has begun.
    if (CheckIndexStart(*app, lib) != IndexStart::Ok) return kExitFailure;
    if (!CheckWritableLocations(ctx, *app, lib, true)) return kExitFailure;
    // The options answer the questions: a Library without an index is indexed in full,
    // one with an index incrementally unless --full.
    const CIndexRunChoice choice = ChooseIndexRun(*app, lib, CIndexAnswers{IDYES, o.m_bFull ? IDYES : IDNO});
    // --incremental is turned down only when there is neither an existing index nor an unfinished
    // one. Without this test the option would give way to whatever kind ChooseIndexRun picked.
    if (o.m_bIncremental && !choice.m_bExistingIndex && !choice.m_bUnfinished) {
        ctx.Err() << "The Library " << lib.m_strName
                  << " has no complete index to update; run a full index (--full).\n";
        return kExitFailure;
    }
    bool full = choice.m_Kind == IndexRunKind::Full;
    const bool draw = CTerminalProgress::StderrIsTerminal();
    int result = 0;
    // The progress object lives only in this block, so it is gone before a full run creates its
    // own on the same stream.
    if (!full) {
        app->LogWrite("\nIncrementalIndex called from select OnIndexLibrary");
        CTerminalProgress dialog(ctx.Err(), "Incremental indexing " + lib.m_strName, draw);
        result = IncrementalIndex(*app, dialog);
        // 1: the reorganisation test asked for a full index and the answer was Yes.
        full = result == 1;
    }
    // This is a second test and not an else, because an incremental run that returned 1 has just
    // set full and must go on into the full index.
    if (full) {
        app->SelectCurrentLibrary(o.m_strName);
        CTerminalProgress progress(ctx.Err(), "Indexing " + o.m_strName, draw);
        result = RunFullIndex(*app, progress);
        // Here 1 means cancelled, while the same value from IncrementalIndex above asks for a full
        // index. The two results must not be tested together.
        if (result == 1) {
            ctx.Err() << "Indexing was cancelled.\n";
            return kExitFailure;
        }
    }
    // Any counted cancel answer fails the command, even when the run itself returned 0.
    if (ctx.m_nCancelAnswers > 0) {
        ctx.Err() << "Indexing was cancelled.\n";
        return kExitFailure;
    }
    // The runs end with 0 after their own messages too: the index itself tells.
    (void)app->ReloadLibraries();  // the Library is looked up again below
    // The name may be gone after the reload, which leaves this pointer null and the status a
    // default one. The lines after the state test use the pointer without testing it, so a default
    // CIndexStatus must not count as Indexed.
    CLibrary* after = app->FindLibrary(o.m_strName);
    CIndexStatus status = after ? ReadIndexStatus(*app, *after) : CIndexStatus{};
    // A negative result is a failure, but 0 is not yet a success: the state read back from the
    // index must be Indexed as well.
    if (result < 0 || status.m_State != IndexState::Indexed) return kExitFailure;
    const CControlCounters& c = status.m_Counters;
    // full is also true when an incremental run ended in a full one, so the line names the run
    // that built the index and not the one first chosen.
    ctx.Out() << o.m_strName << ": " << (full ? "full index" : "incremental index") << ", "
              << status.m_nLiveItems << " documents indexed (" << c.m_nCtlCount << " file items, "
              << status.m_nVoidedItems << " voided), " << after->m_strLibrarySize << "\n";
    PrintRefusedSummary(ctx, o.m_strName, ReadRefusedDocuments(IndexFolderPath(*app, *after)));
    return kExitOk;
}

namespace {

// Each Library that is watched or on a schedule, one after the other; one that fails
// does not stop the others.
int RunIndexAll(CCliContext& ctx, const CIndexOptions& o) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp();
    if (!app) return kExitFailure;
    std::vector<std::string> names;
    for (const auto& lib : app->m_pLibraries)
        if (lib->UpdatesByItself()) names.push_back(lib->m_strName);
    // Only the names are kept. RunIndex loads an app of its own for each of them, so this one is
    // released first, and no pointer into its Libraries may be used from here on.
    app.reset();
    if (names.empty()) ctx.Out() << "No Library is watched or on a schedule: nothing to index.\n";
    int status = kExitOk;
    for (const std::string& name : names) {
        // The copy carries --full, --incremental and --cancel-on-error over to each Library; only
        // the name differs.
        CIndexOptions one = o;
        one.m_strName = name;
        // Without this reset, one cancelled Library would make RunIndex report all the later ones
        // as cancelled too.
        ctx.m_nCancelAnswers = 0;
        // A failure sticks: a later Library that succeeds does not set the status back.
        if (RunIndex(ctx, one) != kExitOk) status = kExitFailure;
    }
    return status;
}

int RunCheck(CCliContext& ctx, const std::string& name, bool listRefused) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(name);
    if (!app) return kExitFailure;
    // This test alone decides the exit status once the app is loaded. Everything below only
    // reports, and even postings that are ignored leave the result at kExitOk.
    if (!SearchReadinessCheck(*app)) return kExitFailure;
    CIndexStatus status = ReadIndexStatus(*app, *app->m_pCurLibrary);
    const CControlCounters& c = status.m_Counters;
    // The block counter is printed plus one, so a counter of 0 shows as 1 block file; dump-index
    // prints the same counter as it is stored.
    ctx.Out() << name << ": ready to search, " << status.m_nLiveItems << " documents ("
              << c.m_nCtlCount << " file items, " << status.m_nVoidedItems << " voided), " << c.m_nBlkCount + 1
              << " block files, last record " << c.m_nLastRec << "\n";
    CTextCache cache;
    // A cache that does not open is not an error here; its line is simply left out.
    if (cache.Open(IndexFolderPath(*app, *app->m_pCurLibrary)))
        ctx.Out() << name << ": text cache of " << cache.Count() << " filtered documents, " << cache.DiskBytes()
                  << " bytes\n";
    const std::string folder = IndexFolderPath(*app, *app->m_pCurLibrary);
    const std::vector<CRefusedDocument> refused = ReadRefusedDocuments(folder);
    PrintRefusedSummary(ctx, name, refused);
    if (listRefused)
        for (const CRefusedDocument& d : refused) ctx.Out() << "refused\t" << d.m_strPath << "\t" << d.m_strReason << "\n";
    const std::string postingsPath = TrigramPostingsPath(folder);
    if (PathExists(postingsPath)) {
        CFile control;
        CControlCounters counters;
        CControlFileData data;
        CTrigramPostings postings;
        // The order of this chain matters: the item stamp is computed from data, which
        // ReadControlFile has to fill first, and the bodies are verified only after Open accepted
        // the file. The last record is widened to 64 bits before 1 is added, so 41 is passed as 42
        // and a large value cannot overflow.
        const bool used =
            OpenControlFile(control, ControlFilePath(folder), counters, OpenMode::Read) == 0 &&
            ReadControlFile(control, data, false) == 0 &&
            postings.Open(folder, int64_t{c.m_nLastRec} + 1, TrigramItemsStamp(data.m_Items)) && postings.VerifyBodies();
        ctx.Out() << name << ": trigram postings, " << StatPath(postingsPath).size << " bytes, "
                  << (used ? "used (" + std::to_string(postings.Segments().size()) + " segments)"
                           : std::string("ignored (they do not match the index)"))
                  << "\n";
    }
    return kExitOk;
}

// Unlike RunCheck this makes no readiness test, so it can also list a control file that a search
// would not start on.
int RunDumpIndex(CCliContext& ctx, const std::string& name) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(name);
    if (!app) return kExitFailure;
    const std::string folder = IndexFolderPath(*app, *app->m_pCurLibrary);
    CFile control;
    CControlCounters counters;
    int message = OpenControlFile(control, ControlFilePath(folder), counters, OpenMode::Read);
    if (message != 0) {
        app->Prompt().Show(IndexMessageText(message));
        return kExitFailure;
    }
    std::ostream& out = ctx.Out();
    out << "ctlcount\t" << counters.m_nCtlCount << "\ndelcount\t" << counters.m_nDelCount << "\nblkcount\t"
        << counters.m_nBlkCount << "\nlastrec\t" << counters.m_nLastRec << "\ndircount\t" << counters.m_nDirCount
        << "\n";
    // The counters are already printed by now, and a Library that is only preprocessed counts as a
    // success. Any other result of the check goes on to the read below, whose failure is the one
    // reported.
    if (CheckControlCounters(counters) == kControlNotIndexed) {
        out << "preprocessed, not indexed\n";
        return kExitOk;
    }
    CControlFileData data;
    if (ReadControlFile(control, data, false) != 0) {
        app->Prompt().Show(CheckControlFileMessage(kControlBadCounter, name));
        return kExitFailure;
    }
    for (size_t i = 0; i < data.m_Folders.size(); ++i) out << "folder\t" << i << "\t" << data.m_Folders[i] << "\n";
    // file number, status, type, folder, first and last record, size, name
    for (size_t i = 0; i < data.m_Items.size(); ++i) {
        const CFileItem& item = data.m_Items[i];
        // The cast makes the type print as a number and not as a character.
        out << "item\t" << i << "\t" << item.m_cStatus << "\t" << static_cast<int>(item.m_cType) << "\t"
            << item.m_nFolder << "\t" << item.m_nFirstRecord << "\t" << item.m_nLastRecord << "\t" << item.m_nSize
            << "\t" << item.m_strName << "\n";
    }
    return kExitOk;
}

}  // namespace

void AddIndexCommands(CLI::App& parser, CCliContext& ctx) {
    // The options are static because the parser writes to them, and the stored action reads them,
    // after this function has returned. ctx is captured by reference and has to outlive both.
    static CIndexOptions index;
    CLI::App* cmd = parser.add_subcommand(
        "index",
        "Index a Library: a full index when it has no complete index, else an incremental run.\n"
        "The reorganisation question is answered No unless --yes; documents that cannot be\n"
        "indexed are dropped unless --cancel-on-error");
    // NAME is not marked as required, since --all stands in for it; the callback tests that one of
    // the two was given.
    CLI::Option* nameOpt = cmd->add_option("NAME", index.m_strName, "Library name");
    cmd->add_flag("--all", index.m_bAll, "Index every Library that is watched or on a schedule, one after the other")
        ->excludes(nameOpt);
    CLI::Option* full = cmd->add_flag("--full", index.m_bFull, "Reindex the entire Library");
    cmd->add_flag("--incremental", index.m_bIncremental, "Index only changed or added files")->excludes(full);
    cmd->add_flag("--cancel-on-error", index.m_bCancelOnError, "Cancel the run at a document that cannot be indexed");
    cmd->callback([&ctx] {
        // Thrown inside the callback, this leaves through the parser's own error path like any
        // other usage error, and no action is stored.
        if (!index.m_bAll && index.m_strName.empty()) throw CLI::RequiredError("NAME or --all");
        // Parsing only stores the action; no index is touched until ctx.m_Action is called.
        ctx.m_Action = [&ctx] { return index.m_bAll ? RunIndexAll(ctx, index) : RunIndex(ctx, index); };
    });

    // check and dump-index both bind their NAME to this string, while index keeps its own in
    // CIndexOptions.
    static std::string name;
    static bool listRefused = false;
    CLI::App* check = parser.add_subcommand("check", "Test that a Library's index is ready to be searched");
    check->add_option("NAME", name, "Library name")->required();
    check->add_flag("--refused", listRefused,
                    "List the refused documents, indexed by name only: \"refused\", path and reason, tab-separated");
    check->callback([&ctx] { ctx.m_Action = [&ctx] { return RunCheck(ctx, name, listRefused); }; });

    CLI::App* dump = parser.add_subcommand(
        "dump-index", "Print a Library's control file: counters, folder records and file items\n"
                      "(item, file number, status, type, folder, first record, last record, size, name)");
    dump->add_option("NAME", name, "Library name")->required();
    dump->callback([&ctx] { ctx.m_Action = [&ctx] { return RunDumpIndex(ctx, name); }; });
}

}  // namespace tallowfin::cli
