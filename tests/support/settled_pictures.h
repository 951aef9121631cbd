#pragma once
// Pictures that pages read on workers, looked at once they are back: the first
// asking starts the reading, and the test waits for every reading to end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableView>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "preview/picture_decode_watch.h"
#include "preview/picture_loader_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"

namespace quillora::test {

// The decoration of a row's value cell once its thumbnail is read.
inline QVariant settledThumbnail(QTableView* list, int row) {
  const QModelIndex cell = list->model()->index(row, EntryListModel::ValueColumn);
  cell.data(Qt::DecorationRole);
  const EntryListModel* model = entryModel(list);
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->thumbnailsPending() == 0; }, 10000)) << "thumbnails still pending";
  return cell.data(Qt::DecorationRole);
}

// Waits until every picture the widget's loaders were asked for is shown.
inline void settlePictures(QObject* owner) {
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const PictureLoader* loader : owner->findChildren<PictureLoader*>())
          if (loader->pending() > 0) return false;
        return true;
      },
      10000))
      << "pictures still pending";
}

// Counts the pictures decoded while it lives, on the GUI thread and elsewhere.
class DecodeThreads {
 public:
  DecodeThreads() {
    counts().gui = counts().workers = 0;
    setPictureDecodeWatcher([] {
      const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
      ++(gui ? counts().gui : counts().workers);
    });
  }
  ~DecodeThreads() { setPictureDecodeWatcher(nullptr); }
  DecodeThreads(const DecodeThreads&) = delete;
  DecodeThreads& operator=(const DecodeThreads&) = delete;

  int onGuiThread() const { return counts().gui; }
  int onWorkers() const { return counts().workers; }

 private:
  struct Counts {
    std::atomic<int> gui{0}, workers{0};
  };
  static Counts& counts() {
    static Counts shared;
    return shared;
  }
};

}  // namespace quillora::test
