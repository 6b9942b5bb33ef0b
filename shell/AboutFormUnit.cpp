/*
 * Lays out the fixed-size About window by hand in pixel coordinates and centres it on the primary
 * screen. The picture and title come from TShowForm, so both windows draw on the same source. The
 * first window made publishes itself in AboutForm, and its destructor withdraws it.
 */
#include "shell/AboutFormUnit.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "platform/ui/Colors.h"
#include "shell/QZ3DLABELUnit.h"
#include "shell/ShowFormUnit.h"

TAboutForm *AboutForm = nullptr;

namespace {

constexpr int kClientWidth = 387;
constexpr int kClientHeight = 244;

QLabel *detailLine(const QString &text, QWidget *parent, int top) {
  auto *label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(0, top, kClientWidth, 18);
  return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("关于"));
  setFixedSize(kClientWidth, kClientHeight);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setLineWidth(1);
  Panel1->setGeometry(8, 8, kClientWidth - 16, 140);

  // Taken after the frame style, line width and geometry are set, because it depends on all three:
  // a 371 by 140 panel with a 1-pixel line leaves 369 by 138, so the picture does not cover the
  // border.
  const QRect inside = Panel1->contentsRect();
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(inside);
  Image1->setScaledContents(true);
  Image1->setPixmap(TShowForm::SplashPicture(inside.size()));

  QZ3DLabel1 = TShowForm::SplashTitle(Panel1);
  QZ3DLabel1->move((Panel1->width() - QZ3DLabel1->width()) / 2, 38);

  Label1 = detailLine(QStringLiteral("档案管理系统  版本 1.0"), this, 154);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = detailLine(QStringLiteral("rerizaraz 软件工作室 制作"), this, 172);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label3 = detailLine(QStringLiteral("本软件受著作权法保护"), this, 190);
  Label3->setObjectName(QStringLiteral("Label3"));

  Button_ok = new QPushButton(QStringLiteral("确定"), this);
  Button_ok->setObjectName(QStringLiteral("Button_ok"));
  Button_ok->setDefault(true);
  Button_ok->setGeometry((kClientWidth - 76) / 2, kClientHeight - 32, 76, 24);
  connect(Button_ok, &QPushButton::clicked, this, &QDialog::accept);

  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  // A second window leaves the pointer with the first one.
  if (!AboutForm) AboutForm = this;
}

// Clears the pointer only if it names this window, so destroying another instance does not hide
// the published one.
TAboutForm::~TAboutForm() {
  if (AboutForm == this) AboutForm = nullptr;
}
