// A second floor for start-up: a bare window that also draws text, with the
// main window's menu titles and one line of Chinese, so that it loads the
// fonts the program's first frame needs. bench/startup.sh times it too.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Text window"));
  for (const QString& title : {QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("查看(&V)"),
                               QStringLiteral("帮助(&H)")})
    window.menuBar()->addMenu(title);
  window.setCentralWidget(new QLabel(QStringLiteral("基本信息 样式编辑")));
  window.setGeometry(50, 50, 1024, 730);
  window.showMaximized();
  return application.exec();
}
