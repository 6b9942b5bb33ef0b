#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "platform/ui/FontSetup.h"

int main(int argc, char *argv[]) {
  qz::fonts::installFontAlias();
  QApplication app(argc, argv);
  QApplication::setApplicationName("rerizaraz");
  QApplication::setFont(QFont("宋体", 9));

  QMainWindow window;
  window.setWindowTitle("rerizaraz");
  auto *label = new QLabel("档案管理系统", &window);
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
  window.resize(800, 600);
  window.show();
  return app.exec();
}
