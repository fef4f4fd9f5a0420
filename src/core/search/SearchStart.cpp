/*
 * Decides whether a search may start and whether its result count calls for a warning.
 * SearchReadinessCheck goes from the selected Library to its index root, then to the index files
 * and control file, and stops at the first failure with one prompt. The other exported functions
 * work only on their arguments: they cut an expression into parts, look for operators in it, or
 * weigh a candidate count against the Library's settings.
 */
#include "core/search/SearchStart.h"

#include <cstdlib>
#include <vector>

#include "core/app/TallowfinApp.h"
#include "core/index/IndexFolder.h"
#include "core/platform/Directory.h"

namespace tallowfin {

namespace {

// Sub-folders of an index root whose names do not begin with ".".
int CountIndexFolders(const std::string& root) {
    // An unset root counts as zero, as does one that can't be listed, so the caller can add both
    // roots without testing them.
    if (root.empty()) return 0;
    std::vector<DirEntry> entries;
    if (!ListDirectory(root, entries)) return 0;
    int n = 0;
    for (const DirEntry& e : entries)
        if (e.isDir && !e.name.empty() && e.name[0] != '.') ++n;
    return n;
}

std::string PartOf(const std::string& expression, const char* keyword) {
    const size_t start = expression.find(keyword);
    if (start == std::string::npos) return std::string();
    const size_t close = expression.find(')', start);
    // The + 1 keeps the closing parenthesis. The npos case stands apart because npos + 1 wraps to
    // 0, which would make an unclosed part at position 0 come back empty.
    return expression.substr(start, close == std::string::npos ? std::string::npos : close + 1 - start);
}

}  // namespace

std::string FullTextPartOf(const std::string& expression) { return PartOf(expression, "FullText("); }
std::string DocumentPartOf(const std::string& expression) { return PartOf(expression, "Document("); }

bool SearchReadinessCheck(CTallowfinApp& app) {
    IPrompt& prompt = app.Prompt();
    CLibrary* lib = app.m_pCurLibrary;
    if (!lib || lib->m_strName.empty()) {
        prompt.Show("No Library has been selected!");
        return false;
    }
    const IndexLocation where = LocationOf(*lib);
    const std::string& root = IndexRoot(app, where);
    if (root.empty() || !FolderHasEntries(root)) {
        prompt.Show(std::string(where == IndexLocation::Network ? "The Network Index folder does not exist in the\n"
                                                                : "The Local Index folder does not exist in the\n") +
                    "assigned location. Check the Tallowfin Setup parameters\n" +
                    "under the menu item File/Tallowfin Setup.");
        return false;
    }
    // Both roots are summed, whichever one the current Library uses; the test is skipped while the
    // app lists no Libraries.
    if (!app.m_pLibraries.empty() &&
        CountIndexFolders(app.m_strLocalIndexRoot) + CountIndexFolders(app.m_strNetworkIndexRoot) == 0) {
        prompt.Show(std::string("The Tallowfin system currently does not have either an\n") +
                    "local or network Library defined\n" + "Check the Tallowfin Setup parameters under the menu\n" +
                    "item File/Tallowfin Setup.");
        return false;
    }
    // An interrupted run may have left any of the files missing: its own message first.
    if (const int run = CheckIndexRun(app, where, lib->m_strName); run != kControlValid) {
        prompt.Show(CheckControlFileMessage(run, lib->m_strName));
        return false;
    }
    // Zero means no problem was flagged; any other value is passed on to choose the message.
    const int flags = CheckIndexFiles(app, where, lib->m_strName);
    if (flags != 0) {
        prompt.Show(CheckIndexFilesMessage(flags, lib->m_strName));
        return false;
    }
    const int check = CheckControlFile(app, where, lib->m_strName);
    if (check != kControlValid) {
        prompt.Show(CheckControlFileMessage(check, lib->m_strName));
        return false;
    }
    return true;
}

// The operators match only in capitals with their surrounding blanks, and are sought in the whole
// expression, not just the full-text part.
bool IsRefinable(const std::string& fullTextPart, const std::string& expression) {
    return fullTextPart.empty() ||
           (expression.find(" OR ") == std::string::npos && expression.find(" PROX[") == std::string::npos);
}

bool ThresholdExceeded(const CLibrary& library, int matchedCount, int fileItemCount) {
    // Empty or non-numeric text gives 0, so under "F" a single candidate already exceeds it.
    const long long value = std::atoll(library.m_strRefineValue.c_str());
    if (library.m_strRefineType == "F") return matchedCount > value;
    // Multiplying instead of dividing avoids rounding and a zero divisor. With value 25 and 200
    // items, 50 matches give 5000 > 5000, false; 51 give 5100, true. The cast widens before the
    // product can overflow int.
    if (library.m_strRefineType == "L") return static_cast<long long>(matchedCount) * 100 > value * fileItemCount;
    return false;
}

// Keep these letters in step with the branches of ThresholdExceeded.
bool HasThreshold(const CLibrary& library) { return library.m_strRefineType == "F" || library.m_strRefineType == "L"; }

// The text names Refine and Continue, so the dialog showing it needs buttons with those labels.
std::string ThresholdText() {
    return std::string("The Search file threshold has been exceeded. Select the Refine button below to\n") +
           "return to the Search dialog to add additional search criteria to further refine the\n" +
           "current search, or select the Continue button to proceed and display the current\n" +
           "search results. The Search file threshold is defined on the Setup parameters page\n" +
           "for the selected Library. This parameter can be turned off or set to alert you when\n" +
           "the search results exceed a given file count or exceeds a percentage of the total\n" +
           "files in the Library.\n\n" + "Select Refine to further refine the current search.\n" +
           "Select Continue to display the current search results.";
}

}  // namespace tallowfin
