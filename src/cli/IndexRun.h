// The index command's run of one Library, which `index --all` and `watch` repeat.
#pragma once

#include <string>

#include "cli/CliContext.h"

namespace tallowfin::cli {

struct CIndexOptions {
    std::string m_strName;
    bool m_bFull = false, m_bIncremental = false, m_bCancelOnError = false;
    bool m_bAll = false;  // every Library that is watched or on a schedule
};

// A full index when the Library has no complete index (or the reorganisation question
// is answered Yes), else an incremental run; prints one line on what it indexed.
int RunIndex(CCliContext& ctx, const CIndexOptions& o);

}  // namespace tallowfin::cli
