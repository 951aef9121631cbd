#pragma once
// Pictures read off the GUI thread: each file is read and decoded on a pool of
// worker threads, one per core, and the result is handed back on the thread
// of the loader, which only shows it. A loader that is destroyed drops the
// results still on their way.
#include <QObject>
#include <functional>
#include <memory>

#include "preview/picture_file_read_qt.h"

class QThreadPool;

namespace quillora {

class PictureLoader : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(PictureFileRead)>;

  explicit PictureLoader(QObject* parent = nullptr);
  ~PictureLoader() override;

  // Higher priorities start first: what is on the screen before what may
  // scroll into it.
  void load(const FsPath& file, const PictureReadOptions& options, Done done, int priority = 0);
  // Any reading job of the same kind, run the same way.
  void run(std::function<PictureFileRead()> job, Done done, int priority = 0);
  // Work of any other kind: job on a worker, then done on the loader's thread.
  void runTask(std::function<void()> job, std::function<void()> done, int priority = 0);
  // Jobs started and not yet handed back.
  int pending() const { return pending_; }

  // Shared by every loader, so that the wallpaper and the thumbnails share the cores.
  static QThreadPool& pool();

 private:
  struct Link;
  std::shared_ptr<Link> link_;
  int pending_ = 0;
};

}  // namespace quillora
