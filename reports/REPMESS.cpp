#include "reports/REPMESS.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TREPmessform::TREPmessform(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("REPmessform"));
  setWindowTitle(QStringLiteral("提示"));
  setFont(QFont(QStringLiteral("宋体"), 9));
  setFixedSize(237, 91);
  // Nothing in it takes input: a click or a key reaches no control.
  setFocusPolicy(Qt::NoFocus);

  auto makeLabel = [this](const char *name, const QString &text, const QColor &color, bool bold) {
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font(QStringLiteral("宋体"), 12);
    font.setBold(bold);
    label->setFont(font);
    return label;
  };
  Label2 = makeLabel("Label2", QStringLiteral("正在处理："), QColor(0, 0, 255), true);
  // A dark yellow: the bright one does not read on the window's face.
  const QColor yellow(184, 134, 11);
  Label3 = makeLabel("Label3", QStringLiteral("第"), yellow, true);
  Label1 = makeLabel("Label1", QStringLiteral("Label1"), QColor(255, 0, 0), true);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setMinimumWidth(36);
  Label4 = makeLabel("Label4", QStringLiteral("页"), yellow, true);

  auto *page = new QHBoxLayout;
  page->setSpacing(6);
  page->addStretch(1);
  page->addWidget(Label3);
  page->addWidget(Label1);
  page->addWidget(Label4);
  page->addStretch(1);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  layout->addWidget(Label2);
  layout->addLayout(page);
}

void TREPmessform::ShowPageNumber(int pageNumber) {
  Label1->setText(QString::number(pageNumber));
  // Painted now: no event is processed while the pages are built.
  if (isVisible()) repaint();
}

void TREPmessform::showEvent(QShowEvent *event) {
  TForm::showEvent(event);
  if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TREPmessform::FormClose(TCloseAction &action) {
  // It has no border icons; the run time closes it by hiding it.
  action = caNone;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_REPMESS.cpp"
