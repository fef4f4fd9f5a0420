// The Library Select dialog's list without a window: the column values, the size text's
// numeric value and the exchange sort with its direction flag.
#pragma once

#include "core/app/Library.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tallowfin::gui {

// The five columns, in the order of their header buttons.
enum class LibraryColumn { Name = 0, Owner, Scope, DateCreated, Size };
inline constexpr int kLibraryColumnCount = 5;

// The text a column shows for a Library (the scope as "Rem Media", "Local Drives" or "Network").
std::string LibraryColumnText(const CLibrary& lib, LibraryColumn column);

// The number a size text sorts by: the digits before the decimal point, the decimal
// digits after it, times 1,000 for the unit Kbytes and 1,000,000 for Mbytes (units in
// any case); 0 for any other unit. Truncated to an integer.
int64_t LibrarySizeValue(const std::string& sizeText);

// Sorts the Libraries by a column: with descending set the largest comes first. The
// texts of the name, owner, scope and date columns compare byte-wise (the date as text).
// An exchange sort, so the order of equal values is the one it has always given.
void SortLibraries(std::vector<std::unique_ptr<CLibrary>>& libs, LibraryColumn column, bool descending);

}  // namespace tallowfin::gui
