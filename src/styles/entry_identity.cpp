/*
 * Tells whether two entries are the same one and finds the first other row that a typed entry
 * would repeat.
 */
#include "styles/entry_identity.h"

namespace quillora {
namespace {

// As textLower folds: ASCII letters only, never the second byte of a pair.
bool equalFolded(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  bool second = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!second) {
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    }
    if (x != y) return false;
    // Tracks byte pairs: 0x81 0x41 and 0x81 0x61 differ, because the byte after one from 0x80 up
    // is not folded.
    second = !second && x >= 0x80;
  }
  return true;
}

}  // namespace

bool sameEntry(const StyleEntry& a, const StyleEntry& b) {
  return a.scope == b.scope && equalFolded(a.kind, b.kind) && equalFolded(a.name, b.name);
}

int findDuplicateEntry(const std::vector<StyleEntry>& rows, int editedRow, const StyleEntry& typed) {
  const int count = static_cast<int>(rows.size());
  // Checked before the search, so an edit of the value alone passes even when another row shares
  // kind, name and scope.
  if (editedRow >= 0 && editedRow < count && sameEntry(rows[static_cast<std::size_t>(editedRow)], typed)) return -1;
  for (int row = 0; row < count; ++row)
    if (row != editedRow && sameEntry(rows[static_cast<std::size_t>(row)], typed)) return row;
  return -1;
}

}  // namespace quillora
