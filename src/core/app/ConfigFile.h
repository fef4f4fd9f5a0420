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
#pragma once

namespace tallowfin {

inline constexpr const char* kCfgSetupValues = "Setup Values";
inline constexpr const char* kCfgLibraries = "Tallowfin Libraries";
inline constexpr const char* kCfgSearchValues = "Search Values";

}  // namespace tallowfin
