#pragma once
// The unpack window: shows one status line while the package is unpacked,
// closes itself on success and otherwise waits for its close button.
#include <QDialog>

#include "project/text.h"

class QLabel;
class QPushButton;

namespace quillora {

class MainWindow;

class UnpackWindow : public QDialog {
  Q_OBJECT
 public:
  UnpackWindow(MainWindow& mainWindow, const Text& packagePath);

  QLabel* 标签状态 = nullptr;
  QPushButton* 按钮关闭 = nullptr;

  // The work, which the first activation starts; the window closes only once
  // it has ended.
  void runUnpack();
  const bool& workFinished() const { return finished_; }

 private:
  MainWindow& mainWindow_;
  Text packagePath_;
  bool finished_ = false;
};

}  // namespace quillora
