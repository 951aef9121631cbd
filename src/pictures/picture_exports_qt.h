#pragma once
// Pictures being exported from the 图片 page, each read and written on a
// worker, its outcome handed back on the window's thread. Unlike the files
// chosen to replace or add pictures they are never dropped: what each writes
// was taken when it was asked for. Gone, it first lets the writes still under
// way end, so that closing the window right after an export does not lose it.
#include <QObject>
#include <functional>
#include <memory>

#include "pictures/picture_export.h"

namespace quillora {

class PictureLoader;

class PictureExports : public QObject {
  Q_OBJECT
 public:
  explicit PictureExports(QObject* parent = nullptr);
  ~PictureExports() override;

  using Done = std::function<void(bool written)>;
  void start(PictureExport taken, Done done);

 private:
  struct Running;
  std::shared_ptr<Running> running_;
  PictureLoader* loader_ = nullptr;
};

}  // namespace quillora
