// What a document filter does when its module (core/platform/ModuleLoader.h) cannot be
// loaded: documents of its kind fail to load, and the user is told once why.
#pragma once

namespace tallowfin {

class CModuleLoader;
class CTallowfinApp;

// The first time only: the log line "\n<kind> <file>: <reason>" and the message that
// Tallowfin cannot read the documents (as "PDF documents") and why.
void ShowModuleMissing(CTallowfinApp& app, CModuleLoader& module, const char* documents);

}  // namespace tallowfin
