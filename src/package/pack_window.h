#pragma once
// The pack window: shows the package path and one status line per step while
// the project is packed on a worker thread, and ends with its close button
// whatever happened.
#include <QDialog>
#include <functional>

#include "package/pack.h"
#include "package/pipeline_thread_qt.h"
#include "project/text.h"

class QLabel;
class QPushButton;

namespace quillora {

class MainWindow;

class PackWindow : public QDialog {
  Q_OBJECT
 public:
  PackWindow(MainWindow& mainWindow, const Text& packagePath);
  ~PackWindow() override;

  QLabel* 标签状态 = nullptr;
  QPushButton* 按钮关闭 = nullptr;

  // What runs on the worker; tests put a scripted one here before the window shows.
  std::function<void(const Text&, const AppState&, const PackContext&)> pipeline = packProject;

  // The work, which the first activation starts; the window closes only once
  // it has ended.
  void runPack();
  const bool& workFinished() const { return finished_; }

 private:
  MainWindow& mainWindow_;
  Text packagePath_;
  bool finished_ = false;
  PipelineThread thread_;  // last: it waits for the work before the rest goes
};

// Copies a folder tree (links are not copied) inside a progress dialog that
// keeps the program's other windows disabled.
void copyFolderWithProgress(QWidget* owner, const Text& from, const Text& to);

}  // namespace quillora
