/*
 * Asks for the width and height of a paper and holds the dialog open until both are above zero.
 * The two edits are built alike by one local function and checked in turn by CanConfirm. The
 * dialog applies nothing itself: the caller fills the edits before showing it and reads them back
 * after it was confirmed.
 */
#include "reports/SetPrintPaperFormUnit.h"

#include <QGridLayout>
#include <QLabel>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "platform/ui/Colors.h"
#include "platform/ui/SelectNext.h"

TSetPrintPaperForm::TSetPrintPaperForm(QWidget *owner)
    : TDesignerDialog(owner, QStringLiteral("SetPrintPaperForm"),
                      QStringLiteral("自定义纸张大小设置窗口"), QStringLiteral("确定"),
                      QStringLiteral("关闭")) {
  Escape = EscapeKey::Confirms;
  auto edit = [this](const char *name) {
    auto *e = new TQZEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // Whole numbers of at most seven characters, so the largest entry is 9999999.
    e->EditType = etInteger;
    e->SetMaxLength(7);
    // The window's colour, also while focused.
    e->ColorOnFocus = qz::colors::clWindow;
    e->NormalColor = qz::colors::clWindow;
    e->setFixedWidth(110);
    // Enter moves on to the next field, as Tab does.
    e->OnKeyPress = [this, e](QObject *, QChar &key) {
      if (key == QChar(u'\r')) {
        // Clearing the key marks Enter as used up, so that it moves the focus without being
        // handled further as a typed character.
        key = QChar(0);
        qz::selectNext(this, e, true);
      }
    };
    return e;
  };
  WidthLabel = new QLabel(QStringLiteral("纸张宽度"), this);
  WidthEdit = edit("WidthEdit");
  HeightLabel = new QLabel(QStringLiteral("纸张高度"), this);
  HeightEdit = edit("HeightEdit");
  UnitLabel = new QLabel(QStringLiteral("单位:毫米"), this);
  WidthLabel->setBuddy(WidthEdit);
  HeightLabel->setBuddy(HeightEdit);

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(10);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(4, 1);
  grid->addWidget(WidthLabel, 0, 1);
  grid->addWidget(WidthEdit, 0, 2);
  grid->addWidget(HeightLabel, 1, 1);
  grid->addWidget(HeightEdit, 1, 2);
  grid->addWidget(UnitLabel, 1, 3);
  ContentLayout()->addStretch(1);
  ContentLayout()->addLayout(grid);
  ContentLayout()->addStretch(1);
  FinishLayout(300, 150);
}

void TSetPrintPaperForm::showEvent(QShowEvent *event) {
  TDesignerDialog::showEvent(event);
  WidthEdit->setFocus();
}

bool TSetPrintPaperForm::CanConfirm() {
  // Each side carries its own two messages, in the order of the fields on the window.
  const struct {
    TQZEdit *edit;
    const char *missing;
    const char *notPositive;
  } sides[] = {{WidthEdit, "必须输入纸张宽度", "纸张宽度必须大于零"},
               {HeightEdit, "必须输入纸张高度", "纸张高度必须大于零"}};
  for (const auto &side : sides) {
    const QString text = side.edit->Text().trimmed();
    // Emptiness is tested before the number, so a blank field is reported as missing and not as
    // zero. With width "210" and height "0" the first side passes and the second is refused as not
    // positive.
    const char *refusal = text.isEmpty()                  ? side.missing
                          : MoneyTextToFloat(text) <= 0.0 ? side.notPositive
                                                          : nullptr;
    if (refusal) {
      ShowPromptMessage(QString::fromUtf8(refusal));
      // Only the first refused side is reported, and the focus goes to it for correction.
      side.edit->setFocus();
      return false;
    }
  }
  return true;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SetPrintPaperFormUnit.cpp"
