// The search state the search pages share. It lives in the application object and
// outlives the search sheet, so that a refined or re-shown sheet starts from the parts
// of the previous one. The refine mode flag is the application's m_bRefineSearch.
#pragma once

#include <string>

namespace tallowfin {

struct CSearchState {
    std::string m_strFullText;    // "FullText(" ... as far as built; complete when it ends with ")"
    std::string m_strDocument;    // "Document(" ... ")" or empty
    std::string m_strExpression;  // the expression last chosen or run
    // The full-text part was closed by Apply or came from the history: the next term
    // typed starts a new expression.
    bool m_bExpressionComplete = false;
    int m_nActivePage = -1;  // 0 simple, 1 advanced, 2 document; -1 for a sheet just created
    bool m_bDocumentCurrent = false;  // the document page's controls are the current document part
    bool m_bSearchPerformed = false;  // a verify run finished during this sheet
    bool m_bFirstDisplay = false;     // the sheet is shown for the first time for this Search command
};

}  // namespace tallowfin
