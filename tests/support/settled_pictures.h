#pragma once
// Pictures that pages read on workers, looked at once they are back: the first
// asking starts the reading, and the test waits for every reading to end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "preview/picture_decode_watch.h"
#include "preview/picture_loader_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"

namespace quillora::test {

// Runs the event loop until `done`, woken by each result that comes back
// rather than polling: a chain of readings, one after another, takes as long
// as in the program.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
  QElapsedTimer clock;
  clock.start();
  QTimer tick;  // wakes the loop when nothing else does
  tick.start(5);
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The list's thumbnails asked for so far are all back.
inline bool settleThumbnails(const EntryListModel* model) {
  return waitUntil([model] { return model->thumbnailsPending() == 0; });
}

// The decoration of a row's value cell once its thumbnail is read.
inline QVariant settledThumbnail(QTableView* list, int row) {
  const QModelIndex cell = list->model()->index(row, EntryListModel::ValueColumn);
  cell.data(Qt::DecorationRole);
  EXPECT_TRUE(settleThumbnails(entryModel(list))) << "thumbnails still pending";
  return cell.data(Qt::DecorationRole);
}

// Waits until every picture the widget's loaders were asked for is shown.
inline void settlePictures(QObject* owner) {
  EXPECT_TRUE(waitUntil([owner] {
    for (const PictureLoader* loader : owner->findChildren<PictureLoader*>())
      if (loader->pending() > 0) return false;
    return true;
  })) << "pictures still pending";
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

// Counts the picture files read while it lives, by thread and by file.
class ReadThreads {
 public:
  ReadThreads() {
    const std::lock_guard lock(state().mutex);
    state().gui = state().workers = 0;
    state().byFile.clear();
    state().held.clear();
    setPictureReadWatcher([](const FsPath& file) {
      const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
      std::unique_lock lock(state().mutex);
      ++(gui ? state().gui : state().workers);
      ++state().byFile[file.bytes()];
      if (!gui && file.bytes() == state().held) state().let.wait(lock, [] { return state().held.empty(); });
    });
  }
  ~ReadThreads() {
    release();
    setPictureReadWatcher(nullptr);
  }
  ReadThreads(const ReadThreads&) = delete;
  ReadThreads& operator=(const ReadThreads&) = delete;

  // Until release(), a worker about to read `file` waits: what the test does
  // meanwhile surely comes before the read.
  void hold(const std::string& file) {
    const std::lock_guard lock(state().mutex);
    state().held = file;
  }
  void release() {
    const std::lock_guard lock(state().mutex);
    state().held.clear();
    state().let.notify_all();
  }

  int onGuiThread() const { return locked([](const State& s) { return s.gui; }); }
  int onWorkers() const { return locked([](const State& s) { return s.workers; }); }
  int of(const std::string& file) const {
    return locked([&](const State& s) {
      const auto found = s.byFile.find(file);
      return found == s.byFile.end() ? 0 : found->second;
    });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable let;
    int gui = 0, workers = 0;
    std::map<std::string, int> byFile;
    std::string held;
  };
  static State& state() {
    static State shared;
    return shared;
  }
  template <typename Look>
  static int locked(Look look) {
    const std::lock_guard lock(state().mutex);
    return look(state());
  }
};

}  // namespace quillora::test
