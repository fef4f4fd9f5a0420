// tallowfin-cli library ...: list, show, create, delete and rename the Libraries of
// the local and network CFG files, with the checks and messages of the Library dialogs.
#include <ostream>

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "core/app/LibraryEditing.h"
#include "core/index/IndexFolder.h"
#include "core/index/LibraryChanges.h"
#include "core/index/LibraryIndexer.h"
#include "core/platform/Directory.h"
#include "core/platform/File.h"
#include "core/platform/Format.h"

namespace tallowfin::cli {

namespace {

int RunList(CCliContext& ctx) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp();
    if (!app) return kExitFailure;
    // With no Libraries defined nothing is printed, and the command still succeeds.
    for (const auto& lib : app->m_pLibraries)
        ctx.Out() << lib->m_strName << '\t' << lib->m_strOwner << '\t' << ScopeText(lib->m_strScope) << '\t'
                  << lib->m_strDateCreated << '\t' << lib->m_strLibrarySize << '\n';
    return kExitOk;
}

int RunShow(CCliContext& ctx, const std::string& name) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(name);
    if (!app) return kExitFailure;
    // The pointer is used untested, which relies on LoadApp(name) giving no app for a name that is
    // not defined. RunDelete and RunRename rely on the same.
    const CLibrary& lib = *app->FindLibrary(name);
    std::ostream& out = ctx.Out();
    // Type F with value 100 reads "file count 100" and type L with value 20 reads "level 20%". Any
    // other type, such as the N that ParseRefine stores, reads "manual" and its value is not
    // shown.
    std::string refine = lib.m_strRefineType == "F"   ? "file count " + lib.m_strRefineValue
                         : lib.m_strRefineType == "L" ? "level " + lib.m_strRefineValue + "%"
                                                      : "manual";
    out << "Library\t" << lib.m_strName << "\n"
        << "Owner\t" << lib.m_strOwner << "\n"
        << "Scope\t" << lib.m_strScope << " " << ScopeText(lib.m_strScope) << "\n";
    // This row appears for removable media only, so a script should find rows by their first
    // column and not by position.
    if (lib.m_strScope == kScopeRemovable) out << "Printed disk label\t" << lib.m_strVolumnLabel << "\n";
    out << "Date created\t" << lib.m_strDateCreated << "\n"
        << "Size\t" << lib.m_strLibrarySize << "\n"
        << "Update\t"
        << (lib.m_strIndexUpdate == kUpdateWatched     ? "watched"
            : lib.m_strIndexUpdate == kUpdateScheduled ? "scheduled"
                                                       : "manual")
        << "\n"
        << "Reorganization percent\t" << lib.m_strReorgPercent << "\n"
        << "Refine search\t" << refine << "\n"
        << "Auto spell check\t" << (lib.m_strAutoSpellCheck == "Y" ? "yes" : "no") << "\n"
        << "Reindex\t" << (lib.m_strReindex == "Y" ? "yes" : "no") << "\n";
    for (const CLibraryFolder& folder : lib.m_Folders) {
        out << "Folder\t" << folder.m_strPath << (folder.m_bSubDirs ? "\tsub-folders\t" : "\tno sub-folders\t");
        // The patterns share one column, parted by blanks: TXT and DOC print as "TXT DOC".
        for (size_t i = 0; i < folder.m_Extensions.size(); ++i)
            out << (i ? " " : "") << folder.m_Extensions[i].m_strPattern;
        out << "\n";
    }
    CIndexStatus status = ReadIndexStatus(*app, lib);
    out << "Index folder\t" << status.m_strFolder << "\n"
        << "Index\t" << IndexStateText(status.m_State);
    // The counters are added only for a complete index; in other states the row holds the state
    // text alone.
    if (status.m_State == IndexState::Indexed)
        out << Format(", %d file items, %d voided, last record %d", status.m_Counters.m_nCtlCount,
                      status.m_nVoidedItems, status.m_Counters.m_nLastRec);
    out << "\n";
    return kExitOk;
}

// One --folder of `library create` with what follows it.
struct CFolderOption {
    std::string m_strPath;
    bool m_bSubDirs = false;
    // Tells a missing --ext from one given with an empty text, and lets the parser callback notice
    // a second --ext for the same folder.
    bool m_bHasExt = false;
    std::string m_strExt;
};

// The parser writes most page fields straight into m_Page. The name and the refine text are held
// apart until RunCreate copies the one and splits the other into type and value.
struct CCreateOptions {
    std::string m_strName;
    CLibraryProperties m_Page;
    std::string m_strRefine = "N";
    std::vector<CFolderOption> m_Folders;
    std::string m_strUsageError;  // set while the order of the options is read
};

// The Refine option: N, F:COUNT or L:PERCENT. False when it is none of these.
bool ParseRefine(const std::string& text, CLibraryProperties& page) {
    // Only the form is tested here: "F:100" gives type F and value "100", and "F:" passes with an
    // empty value. The letters must be capitals. When the result is false, page is left as it was.
    if (text == "N") {
        page.m_strRefineType = "N";
        page.m_strRefineValue.clear();
        return true;
    }
    if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'L') && text[1] == ':') {
        page.m_strRefineType = text.substr(0, 1);
        page.m_strRefineValue = text.substr(2);
        return true;
    }
    return false;
}

// The checks run from the options alone to those that need the loaded app, then the Library is
// preprocessed, and saving comes last. A failed check therefore leaves the CFG files as they were.
int RunCreate(CCliContext& ctx, CCreateOptions& o) {
    std::ostream& err = ctx.Err();
    IPrompt& prompt = ctx.Prompt();
    // The parser callback finds mistakes in the order of the folder options but only notes them;
    // they are reported here, before anything else is looked at.
    if (!o.m_strUsageError.empty()) {
        err << o.m_strUsageError << "\n";
        return kExitFailure;
    }
    CLibraryProperties& page = o.m_Page;
    page.m_strName = o.m_strName;
    // The refine fields have to be in page before CheckLibraryProperties reads it on the way to
    // filling lib.
    if (!ParseRefine(o.m_strRefine, page)) {
        err << "--refine takes N, F:COUNT or L:PERCENT.\n";
        return kExitFailure;
    }
    // The page's own checks first, then the rules a folder name imposes on the name.
    CLibrary lib;
    if (CheckLibraryProperties(prompt, page, true, TodayDateText(), lib) < 0) return kExitFailure;
    if (!IsValidLibraryName(page.m_strName)) {
        err << "The Library name \"" << page.m_strName
            << "\" cannot name a folder: it must not begin with \".\" or hold \"/\" or \"|\".\n";
        return kExitFailure;
    }
    if (o.m_Folders.empty()) {
        prompt.Show("No directories selected for current Library!!");
        return kExitFailure;
    }

    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp();
    if (!app) return kExitFailure;
    // An existing name has to be refused before the new Library is added to the list, since the
    // Library is selected and looked up by name.
    if (app->FindLibrary(page.m_strName)) {
        err << "A Library named \"" << page.m_strName << "\" already exists.\n";
        return kExitFailure;
    }
    if (CheckScopeChoice(*app, page.m_strScope, page.m_strName) < 0) return kExitFailure;

    for (const CFolderOption& f : o.m_Folders) {
        // The path is made absolute first, so the folder check, the messages and the stored
        // Library all use the same form and do not depend on the current directory.
        std::string path = CCliContext::Absolute(f.m_strPath);
        if (CheckFolderChoice(prompt, path, page.m_strScope) < 0) return kExitFailure;
        std::vector<CLibraryExtension> patterns;
        // A missing --ext and a list that cannot be parsed end in the same message. There is no
        // default set of extensions.
        if (!f.m_bHasExt || !ParseExtensionList(f.m_strExt, patterns)) {
            err << "The folder " << path
                << " needs --ext with a list of extensions, such as --ext TXT,DOC or --ext . for files without "
                   "one.\n";
            return kExitFailure;
        }
        // The returned value is the folder's position in lib.m_Folders. The patterns are assigned
        // there afterwards and replace what the entry held.
        int at = AddLibraryFolder(lib, path, f.m_bSubDirs);
        lib.m_Folders[static_cast<size_t>(at)].m_Extensions = patterns;
    }
    if (!CheckWritableLocations(ctx, *app, lib, true)) return kExitFailure;

    // Preprocessing runs on the new Library as the current one; it is saved only when
    // preprocessing succeeded, as the setup sheet stays open otherwise.
    const std::string name = lib.m_strName;
    // front() is valid here: an empty folder list was refused above, and the loop has added the
    // folders to lib.
    if (page.m_strScope == kScopePublish) app->m_strPublishRoot = lib.m_Folders.front().m_strPath;
    // The app gets its own copy, so what preprocessing changes in the current Library does not
    // show in the local lib.
    app->m_pLibraries.push_back(std::make_unique<CLibrary>(lib));
    app->SelectCurrentLibrary(name);
    const std::string indexFolder = IndexFolderPath(*app, *app->m_pCurLibrary);
    // This has to be asked before preprocessing, which may create the folder; the clean-up below
    // needs to know whether it was there already.
    const bool folderExisted = PathExists(indexFolder);
    int result;
    int found = 0;
    {
        // The block ends the indexer and the progress display before any clean-up deletes index
        // files. The number of files found is copied out, as the indexer does not outlive it.
        CTerminalProgress progress(err, "Preprocessing " + name, CTerminalProgress::StderrIsTerminal());
        CLibraryIndexer indexer(*app, progress);
        result = indexer.PreprocessLibrary();
        found = indexer.FilesFound();
    }
    // Only a negative result is a failure. The new Library then exists just in this app's memory
    // and is dropped with it unsaved, so only the index files on disk have to be removed.
    if (result < 0) {
        CFile none;
        DeleteIndexFiles(none, indexFolder);
        // A folder that was there before the command is kept, even if it is now empty.
        if (!folderExisted) RemoveEmptyDirectory(indexFolder);
        return kExitFailure;
    }
    // Up to this call the CFG files do not know the new Library; the success line is printed only
    // once they have been saved.
    if (!app->SaveAllLibraries()) return kExitFailure;
    ctx.Out() << "Library " << name << " created: " << found << " documents found; index it with \"tallowfin-cli index "
              << name << "\".\n";
    return kExitOk;
}

int RunDelete(CCliContext& ctx, const std::string& name) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(name);
    if (!app) return kExitFailure;
    CLibrary& lib = *app->FindLibrary(name);
    // When the network action is denied the location test is passed over, and
    // DeleteLibraryWithIndex below settles the outcome.
    if (!NetworkActionDenied(*app, lib) && !CheckWritableLocations(ctx, *app, lib, false)) return kExitFailure;
    // Naming the Library on the command line is the answer, unless a script wants to
    // be asked: the question is still shown.
    ctx.m_nDefaultYesNo = IDYES;
    // The default answer has to be set before this call, which asks the question. Any end other
    // than Done, a refusal included, is a failure.
    if (DeleteLibraryWithIndex(*app, name) != LibraryChangeEnd::Done) return kExitFailure;
    ctx.Out() << "Library " << name << " deleted.\n";
    return kExitOk;
}

int RunRename(CCliContext& ctx, const std::string& oldName, const std::string& newName) {
    std::unique_ptr<CTallowfinApp> app = ctx.LoadApp(oldName);
    if (!app) return kExitFailure;
    CLibrary& lib = *app->FindLibrary(oldName);
    // The Library itself is tested before the places it is stored in. The new name is not checked
    // here but handed on to RenameLibraryWithIndex, whose result decides.
    if (CheckRenameStart(*app, lib) != LibraryChangeEnd::Done) return kExitFailure;
    if (!CheckWritableLocations(ctx, *app, lib, true)) return kExitFailure;
    if (RenameLibraryWithIndex(*app, oldName, newName) != LibraryChangeEnd::Done) return kExitFailure;
    ctx.Out() << "Library " << oldName << " renamed to " << newName << ".\n";
    return kExitOk;
}

}  // namespace

void AddLibraryCommands(CLI::App& parser, CCliContext& ctx) {
    CLI::App* library = parser.add_subcommand("library", "Work with the Libraries of the CFG files");
    // Exactly one sub-command must follow, so one callback stores the action, and the commands can
    // share the static name below without getting in each other's way.
    library->require_subcommand(1);
    CLI::App* list = library->add_subcommand(
        "list", "List the Libraries: name, owner, scope, date created and size, tab-separated");
    list->callback([&ctx] { ctx.m_Action = [&ctx] { return RunList(ctx); }; });

    // Static because parsing and the stored actions happen after this function has returned. show,
    // delete and rename all read their first argument into name.
    static std::string name, newName;
    CLI::App* show = library->add_subcommand("show", "Show a Library's fields, folders, extensions and index state");
    show->add_option("NAME", name, "Library name")->required();
    show->callback([&ctx] { ctx.m_Action = [&ctx] { return RunShow(ctx, name); }; });

    static CCreateOptions create;
    CLI::App* cmd = library->add_subcommand(
        "create",
        "Create a Library and preprocess it. Each --folder is followed by its own [--subdirs] and --ext:\n"
        "  library create Letters --folder ~/letters --subdirs --ext TXT,DOC --folder ~/notes --ext .");
    cmd->add_option("NAME", create.m_strName, "Library name (at most 34 characters)")->required();
    // The parser collects all folders in one list and all extension lists in another, which loses
    // how they were mixed on the command line. The callback below pairs them again.
    static std::vector<std::string> folders, exts;
    // One value is taken per --folder, so the first time the option turns up in the parse order it
    // stands for folders[0], the second time for folders[1]. --ext follows the same rule.
    CLI::Option* folderOpt = cmd->add_option("--folder", folders, "A document folder")
                                 ->type_name("DIR")
                                 ->required()
                                 ->allow_extra_args(false);
    // The number is not read anywhere; the callback takes the place of each --subdirs from the
    // parse order.
    static int subdirsCount = 0;
    CLI::Option* subdirsOpt = cmd->add_flag("--subdirs", subdirsCount, "Include the sub-folders of the --folder before it");
    CLI::Option* extOpt =
        cmd->add_option("--ext", exts, "Extensions of the --folder before it: TXT,DOC; \".\" for none")
            ->type_name("LIST")
            ->allow_extra_args(false);
    cmd->add_option("--owner", create.m_Page.m_strOwner, "Owner (at most 34 characters)");
    cmd->add_option("--scope", create.m_Page.m_strScope,
                    "1 removable media, 2 local drives (default), 3 CD/DVD publish, 4 network")
        ->check(CLI::IsMember({"1", "2", "3", "4"}));
    cmd->add_option("--label", create.m_Page.m_strVolumnLabel, "Printed disk label (scope 1)");
    cmd->add_option("--update", create.m_Page.m_strIndexUpdate,
                    "M by hand (default), A on a schedule (index --all), W watched (watch)")
        ->check(CLI::IsMember({"M", "A", "W"}));
    cmd->add_option("--reorg", create.m_Page.m_strReorgPercent,
                    "Reorganization percentage of voided index values (default 25)");
    cmd->add_option("--refine", create.m_strRefine, "Search threshold: N, F:COUNT or L:PERCENT (default N)");
    cmd->add_flag("--autospell", create.m_Page.m_bAutoSpellCheck, "Spell-check search criteria");
    // The option pointers are captured by value because the local variables are gone when the
    // callback runs; the options themselves belong to the parser.
    cmd->callback([&ctx, cmd, folderOpt, subdirsOpt, extOpt] {
        // The folder options belong together in the order they were given.
        create.m_Folders.clear();
        // Both counters walk their lists while the loop follows the command line. "--folder a
        // --subdirs --ext TXT --folder b --ext ." gives a with sub-folders and "TXT", then b
        // without sub-folders and with ".". Options other than these three are passed over.
        size_t nextFolder = 0, nextExt = 0;
        for (CLI::Option* opt : cmd->parse_order()) {
            if (opt == folderOpt) {
                create.m_Folders.push_back({folders[nextFolder++], false, false, ""});
            } else if (opt == subdirsOpt || opt == extOpt) {
                const char* what = opt == subdirsOpt ? "--subdirs" : "--ext";
                // With no folder read so far there is nothing to attach the option to, and back()
                // below must not be called on an empty list.
                if (create.m_Folders.empty()) {
                    create.m_strUsageError = std::string(what) + " must follow the --folder it belongs to.";
                    break;
                }
                CFolderOption& f = create.m_Folders.back();
                if (opt == subdirsOpt) {
                    // Repeating --subdirs for one folder changes nothing, whereas a second --ext
                    // is an error, as it is unclear which list should hold.
                    f.m_bSubDirs = true;
                } else if (f.m_bHasExt) {
                    create.m_strUsageError = "Give one --ext for each --folder: " + f.m_strPath;
                    break;
                } else {
                    f.m_bHasExt = true;
                    f.m_strExt = exts[nextExt++];
                }
            }
        }
        // The action is stored even after a usage error, because RunCreate is what prints it.
        // create is passed by reference and RunCreate fills in its page.
        ctx.m_Action = [&ctx] { return RunCreate(ctx, create); };
    });

    CLI::App* del = library->add_subcommand("delete", "Delete a Library and its index");
    del->add_option("NAME", name, "Library name")->required();
    del->callback([&ctx] { ctx.m_Action = [&ctx] { return RunDelete(ctx, name); }; });

    CLI::App* ren = library->add_subcommand("rename", "Rename a Library and move its index folder");
    // Positional arguments are filled in the order they are added, so OLD must be declared before
    // NEW.
    ren->add_option("OLD", name, "Library name")->required();
    ren->add_option("NEW", newName, "New name")->required();
    ren->callback([&ctx] { ctx.m_Action = [&ctx] { return RunRename(ctx, name, newName); }; });
}

}  // namespace tallowfin::cli
