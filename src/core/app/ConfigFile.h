// The CFG file: the Library definitions, the search history and the Files view
// format. Its operations are members of the application object (TallowfinApp.h);
// this header draws the file and names its sections.
//
// A CFG file is a profile file (see core/platform/ProfileFile.h). N, J and M count
// from 1 without leading zeros. Folder paths are stored as they stand ("/").
//
//   [Setup Values]           SearchCount  decimal, default 5
//                            Rank "Y", PathTitle "P", Size "Y", Modified "Y",
//                            Combine "N" (the defaults when missing)
//   [Tallowfin Libraries]    Libraries    number of Libraries in this file (missing: 0)
//                            then per Library N, in this order:
//                            LibraryN       name (a plain folder name, no "|")
//                            PublishRootN   the publish root, the same for all
//                            OwnerN         may be empty
//                            DateCreatedN   MM/dd/yyyy, required
//                            LibrarySizeN   display text, may be empty
//                            ScopeN         "1".."4", required
//                            VolumnLabelN   empty reads "<Label not Specified>" for scope "1"
//                            IndexUpdateN   "M"/"A", required
//                            ReorgPercentN  empty reads "25"; empty is written "0"
//                            ReindexN       "Y" or "NULL" (empty), required
//                            RefineTypeN    "N"/"F"/"L", required
//                            RefineValueN   required; empty is written "0"
//                            AutoSpellCheckN "Y"/"N", required; empty is written "0"
//   [<name>]                 Folders      number of folders
//                            FolderJ      <name>|<folder path>
//   [<name>|<folder path>]   SubDirs      first character "Y" or "y" is yes; default "N"
//                            Extensions   number of patterns, not 0
//                            ExtensionM   <name>|<folder path>|<pattern>  ("*.DOC")
//   [Search Values]          (local file only)
//                            Libraries    number of Libraries listed
//                            LibraryN     a Library name
//                            <name>Values number of expressions
//                            <name>ValueJ expression J, most recent first
//
// [Setup Values] keeps its place; the other sections are written anew on every
// save, in the order [Tallowfin Libraries], each Library's own section followed
// by its folders' sections, then [Search Values].
//
// Library names compare as section names do, without regard to ASCII case: "Docs" and
// "docs" would share their sections, so a second name that differs from one in use
// only in case is refused. A folder that is missing when the file is read stays in
// the Library's definition.
//
// Several programs change one file (two `library create` at once, a Library created
// while an index run goes on, the desktop program beside the command line), so every
// save is a read-modify-write under the file's lock (CProfileLock: an exclusive flock
// on its folder), and merges with the file as it is at that moment. Let L be the name
// keys of the Libraries this file held when this program last read or wrote it. The
// Libraries written are, first, this program's Libraries of the file in list order,
// leaving out each whose key is in L but is no longer in the file (another program
// removed or renamed it); then each Library of the file whose key is neither in L nor
// among this program's Libraries (another program added it), in file order, taken
// into this program's list with its history. A Library of both keeps this program's
// definition. A file that does not exist holds nothing to merge. In [Search Values],
// a Library whose history this program has not changed since it read or wrote it
// takes the history the file holds now.
#pragma once

namespace tallowfin {

inline constexpr const char* kCfgSetupValues = "Setup Values";
inline constexpr const char* kCfgLibraries = "Tallowfin Libraries";
inline constexpr const char* kCfgSearchValues = "Search Values";

}  // namespace tallowfin
