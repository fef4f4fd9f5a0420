// The texts of the tips, by their string number (147 to 159).
#pragma once

#include <QString>

namespace tallowfin::gui {

// The tip text with the given string number; empty when there is none.
QString TipText(int stringId);

}  // namespace tallowfin::gui
