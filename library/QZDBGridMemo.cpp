/*
 * Builds a fixed-size dialog that holds a memo control and an image control on top of each other,
 * and hands out one shared instance through memoWindow(). A caller binds one of the two controls,
 * hides the other and then shows the window.
 */
#include "library/QZDBGridMemo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedLayout>

QPointer<TFormMemo> FormMemo;

TFormMemo::TFormMemo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("FormMemo"));
  setWindowTitle(QStringLiteral("Memofield"));
  setFixedSize(461, 161);
  // With StackAll the layout does not hide the child that is not current, so hide() and show() on
  // the two controls decide which one is seen.
  auto *layout = new QStackedLayout(this);
  layout->setStackingMode(QStackedLayout::StackAll);
  layout->setContentsMargins(0, 0, 0, 0);
  DBMemo1 = new TDBMemo(this);
  DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
  DBImage1 = new TDBImage(this);
  DBImage1->setObjectName(QStringLiteral("DBImage1"));
  layout->addWidget(DBMemo1);
  layout->addWidget(DBImage1);
  DBImage1->hide();
  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TFormMemo *memoWindow() {
  // The QPointer becomes null when the window is destroyed, so no dangling pointer is returned.
  if (!FormMemo) {
    FormMemo = new TFormMemo();
    // Owned by the application: freed when it ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, FormMemo.data(), &QObject::deleteLater);
  }
  return FormMemo;
}
