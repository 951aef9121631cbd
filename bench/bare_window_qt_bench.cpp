// The floor for start-up: a bare Qt Widgets window of the main window's size,
// shown maximised. bench/startup.sh times how long it takes to appear.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.setGeometry(50, 50, 1024, 730);
  window.showMaximized();
  return application.exec();
}
