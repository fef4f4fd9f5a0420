// The Libraries a search of the desktop program covers: the current Library alone,
// several chosen together in Library Select, or "All Libraries"; what the window calls
// that choice; and how it is kept in the settings store from one start to the next.
//
// The settings: section "Current Library", beside "Name" (the current Library):
//   "All"        "Y" for All Libraries, else "N"
//   "Libraries"  the number n of Libraries chosen together (0: the current Library alone)
//   "Library1" to "Library<n>"  their names, in the list's order
#pragma once

#include <string>
#include <vector>

namespace tallowfin {
class CTallowfinApp;
class CLibrary;
}  // namespace tallowfin

namespace tallowfin::gui {

// The Libraries the next search covers, each once, in the order of the application's
// Library list: with All Libraries every Library defined; else the defined ones among
// the chosen names. When that leaves fewer than two, the current Library alone (none
// without a current Library).
std::vector<CLibrary*> ChosenLibraries(const CTallowfinApp& app);

// The names of ChosenLibraries, in its order.
std::vector<std::string> ChosenLibraryNames(const CTallowfinApp& app);

// What the window calls the choice: "All Libraries" (All Libraries, two or more
// defined), the chosen names joined by ", " (two or more), or the current Library's name
// (empty without one).
std::string ChoiceName(const CTallowfinApp& app);

void SaveLibraryChoice(CTallowfinApp& app);
// Reads the choice kept by SaveLibraryChoice (the Libraries need not be loaded).
void RestoreLibraryChoice(CTallowfinApp& app);

}  // namespace tallowfin::gui
