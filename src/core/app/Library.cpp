// Library texts and the rule for Library names.
#include "core/app/Library.h"

namespace tallowfin {

// Decides by plain string comparison, so unknown codes get a default: an unlisted update setting
// counts as not updating by itself, and an unlisted scope reads as "Network".
bool CLibrary::UpdatesByItself() const {
    return m_strIndexUpdate == kUpdateScheduled || m_strIndexUpdate == kUpdateWatched;
}

const char* ScopeText(const std::string& scope) {
    if (scope == kScopeRemovable) return "Rem Media";
    if (scope == kScopeLocal) return "Local Drives";
    return "Network";
}

bool IsValidLibraryName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\0' || c == '|') return false;
    return true;
}

}  // namespace tallowfin
