#pragma once
// When two rows of a values file are one entry: real files hold rows that
// share a name (a plain one beside one scoped to android, or plain repeats),
// and each of them is a row of its own.
#include <vector>

#include "styles/style_values.h"

namespace quillora {

// Kind and name equal without ASCII letter case, scope equal exactly.
bool sameEntry(const StyleEntry& a, const StyleEntry& b);

// Whether the typed texts would make the row at `editedRow` (-1: a new row)
// into an entry that another row already is: the first such row, -1 when
// none. A row whose kind, name and scope stay what they were is no duplicate,
// whatever other rows share them.
int findDuplicateEntry(const std::vector<StyleEntry>& rows, int editedRow, const StyleEntry& typed);

}  // namespace quillora
