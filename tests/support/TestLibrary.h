// A Library definition for tests: one folder with the given extension patterns and
// the values the Library setup would have given it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/app/Library.h"

namespace tallowfin::testing {

inline std::unique_ptr<CLibrary> MakeTestLibrary(const std::string& name, const std::string& folderPath,
                                                 const std::vector<std::string>& patterns, bool subDirs = false) {
    auto lib = std::make_unique<CLibrary>();
    lib->m_strName = name;
    lib->m_strOwner = "o";
    lib->m_strDateCreated = "01/02/2003";
    lib->m_strScope = "2";
    lib->m_strIndexUpdate = "M";
    lib->m_strRefineType = "N";
    CLibraryFolder folder;
    folder.m_strPath = folderPath;
    folder.m_bSubDirs = subDirs;
    for (const auto& p : patterns) folder.m_Extensions.push_back({p});
    lib->m_Folders.push_back(folder);
    return lib;
}

}  // namespace tallowfin::testing
