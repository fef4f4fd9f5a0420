/*
 * Works out which Libraries a search covers, and keeps that choice in the settings.
 * ChosenLibraries combines the All flag, the chosen names and the current Library, all held by the
 * application; the functions that name the choice build on its result, so they agree with the
 * search. Saving and restoring handle only the flag and the names, not the current Library.
 */
#include "gui/library/LibraryChoice.h"

#include "core/app/TallowfinApp.h"

#include <algorithm>

namespace tallowfin::gui {

namespace {
const char* const kSection = "Current Library";
}  // namespace

std::vector<CLibrary*> ChosenLibraries(const CTallowfinApp& app) {
    std::vector<CLibrary*> chosen;
    const auto& names = app.m_SearchLibraryNames;
    for (const auto& lib : app.m_pLibraries) {
        const bool wanted =
            app.m_bAllLibraries || std::find(names.begin(), names.end(), lib->m_strName) != names.end();
        // A name defined twice (a local and a network Library) is searched once.
        if (wanted && std::none_of(chosen.begin(), chosen.end(),
                                   [&](const CLibrary* c) { return c->m_strName == lib->m_strName; }))
            chosen.push_back(lib.get());
    }
    // A single match is dropped in favour of the current Library: with only "A" chosen and "B"
    // current, the result is "B".
    if (chosen.size() >= 2) return chosen;
    chosen.clear();
    if (app.m_pCurLibrary) chosen.push_back(app.m_pCurLibrary);
    return chosen;
}

std::vector<std::string> ChosenLibraryNames(const CTallowfinApp& app) {
    std::vector<std::string> names;
    for (const CLibrary* lib : ChosenLibraries(app)) names.push_back(lib->m_strName);
    return names;
}

std::string ChoiceName(const CTallowfinApp& app) {
    const std::vector<CLibrary*> chosen = ChosenLibraries(app);
    if (chosen.size() < 2) return app.m_pCurLibrary ? app.m_pCurLibrary->m_strName : app.m_strCurLibraryName;
    if (app.m_bAllLibraries) return "All Libraries";
    std::string text;
    for (const CLibrary* lib : chosen) text += (text.empty() ? "" : ", ") + lib->m_strName;
    return text;
}

void SaveLibraryChoice(CTallowfinApp& app) {
    CSettingsStore& settings = app.Settings();
    settings.BeginBatch();
    settings.WriteString(kSection, "All", app.m_bAllLibraries ? "Y" : "N");
    const auto& names = app.m_SearchLibraryNames;
    // The old count must be read before it is overwritten, as it tells which entries are left
    // over. Going from 5 names to 2 blanks "Library3" to "Library5".
    const int before = settings.GetInt(kSection, "Libraries", 0);
    settings.WriteInt(kSection, "Libraries", static_cast<int>(names.size()));
    for (size_t k = 0; k < names.size(); ++k) settings.WriteString(kSection, "Library" + std::to_string(k + 1), names[k]);
    for (int k = static_cast<int>(names.size()); k < before; ++k)
        settings.WriteString(kSection, "Library" + std::to_string(k + 1), std::string());
    settings.EndBatch();
}

void RestoreLibraryChoice(CTallowfinApp& app) {
    CSettingsStore& settings = app.Settings();
    app.m_bAllLibraries = settings.GetString(kSection, "All", "N") == "Y";
    app.m_SearchLibraryNames.clear();
    const int count = settings.GetInt(kSection, "Libraries", 0);
    for (int k = 1; k <= count; ++k) {
        std::string name = settings.GetString(kSection, "Library" + std::to_string(k), "");
        // Names are taken without asking whether such a Library is defined; ChosenLibraries passes
        // over those that match none.
        if (!name.empty()) app.m_SearchLibraryNames.push_back(std::move(name));
    }
}

}  // namespace tallowfin::gui
