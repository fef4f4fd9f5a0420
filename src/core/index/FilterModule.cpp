/*
 * Logs and shows why a document filter's module could not be loaded, building both texts from the
 * module's description and error.
 */
#include "core/index/FilterModule.h"

#include <string>

#include "core/app/TallowfinApp.h"
#include "core/platform/ModuleLoader.h"

namespace tallowfin {

void ShowModuleMissing(CTallowfinApp& app, CModuleLoader& module, const char* documents) {
    // Later calls for the same module end here, so a run over many such documents interrupts the
    // user once.
    if (!module.FirstToTell()) return;
    const CModuleDescription& about = module.Description();
    app.LogFormat("\n%s %s: %s", about.m_pszKind, about.m_pszFile, module.Error().c_str());
    app.Prompt().Show(std::string("Tallowfin cannot read ") + documents + ": its " + about.m_pszKind + " " +
                      about.m_pszFile + " could not be loaded.\n\n" + module.Error() +
                      "\n\nDocuments of every other kind are indexed and searched as usual.");
}

}  // namespace tallowfin
