#pragma once
// The pack window: shows the package path and one status line per step, and
// ends with its close button whatever happened.
#include <QDialog>

#include "project/text.h"

class QLabel;
class QPushButton;

namespace quillora {

class MainWindow;

class PackWindow : public QDialog {
  Q_OBJECT
 public:
  PackWindow(MainWindow& mainWindow, const Text& packagePath);

  QLabel* 标签状态 = nullptr;
  QPushButton* 按钮关闭 = nullptr;

  // The work, which the first activation starts; the window closes only once
  // it has ended.
  void runPack();
  const bool& workFinished() const { return finished_; }

 private:
  MainWindow& mainWindow_;
  Text packagePath_;
  bool finished_ = false;
};

// Copies a folder tree (links are not copied) inside a progress dialog that
// keeps the program's other windows disabled.
void copyFolderWithProgress(QWidget* owner, const Text& from, const Text& to);

}  // namespace quillora
