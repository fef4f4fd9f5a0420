/*
 * Gives callers one shared service, built during the first call.
 */
#include "gui/search/Spelling.h"

namespace tallowfin::gui {

const CSpellingService& UserSpelling() {
    static const CSpellingService service(FindUserDictionary());
    return service;
}

}  // namespace tallowfin::gui
