#pragma once
// The picture page's tiles as its view shows them (filtered and sorted) and
// as the page holds them, reached through the view by its object name.
#include <QListView>
#include <QSortFilterProxyModel>

#include "pictures/picture_page.h"
#include "pictures/picture_tile_model_qt.h"
#include "support/controls.h"

namespace quillora::test {

inline QSortFilterProxyModel& shownTiles(const PicturePage& page) {
  return *qobject_cast<QSortFilterProxyModel*>(control<QListView>(&page, "列表框图片")->model());
}

inline PictureTileModel& pictureTiles(const PicturePage& page) {
  return *qobject_cast<PictureTileModel*>(shownTiles(page).sourceModel());
}

}  // namespace quillora::test
