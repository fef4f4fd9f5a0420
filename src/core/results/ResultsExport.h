// Taking the Files view's results elsewhere: the list of paths written to a text file,
// and the listed files copied into one folder. Both ask and report through IPrompt.
#pragma once

#include <string>
#include <vector>

#include "core/platform/Prompt.h"

namespace tallowfin {

// Writes each text and "\n" to file, after asking "The file %s already exists.
// Overwrite it?" when it exists. 1 written; 0 the user cancelled (the file is
// untouched); -1 the file could not be written (after its message; an existing file
// keeps its old contents).
int ExportListToFile(IPrompt& prompt, const std::vector<std::string>& texts, const std::string& file);

// Copies each file into folder under its own name. A folder that already holds files
// (other than hidden ones) is confirmed first; a destination that cannot be created
// ends the copy with its message, and the files copied before it stay. A path whose
// file name would leave the folder ("", ".", "..") is such a destination. The closing
// message names the folder. 1 copied; 0 cancelled; -1 stopped by a failure.
int CopyFilesToFolder(IPrompt& prompt, const std::vector<std::string>& paths, const std::string& folder);

}  // namespace tallowfin
