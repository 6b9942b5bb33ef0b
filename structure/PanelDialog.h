#pragma once
// The small fixed dialogs of the archive structure: a panel of inputs above a centred row of
// buttons. Each time the program shows one it is centred on the screen and its FormShow runs;
// Esc presses Button_ok, the dialog's cancel button.
#include <QFrame>
#include <QMargins>
#include <QSize>

#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

class QShowEvent;

class TPanelDialog : public TForm {
  Q_OBJECT

 public:
  QFrame *Panel1;
  TBitBtn *Button_ok = nullptr;

  virtual void FormShow() = 0;

 protected:
  // How a dialog lays out its panel and buttons.
  struct Look {
    QMargins margins;  // around the panel and the buttons
    int spacing;       // between the panel and the buttons
    int buttonGap;     // between two buttons
    QSize size;        // the dialog's fixed size
  };

  // The dialog with its caption and its panel, drawn `shadow`; the derived dialog fills the
  // panel, adds its buttons and places them.
  TPanelDialog(QWidget *owner, Qt::WindowFlags flags, const QString &caption,
               QFrame::Shadow shadow);

  // A button of 75 by 25 at the end of the row.
  TBitBtn *addButton(const char *name, const QString &caption);
  // The panel above the row of buttons, in the middle, and the dialog's fixed size.
  void placeButtons(const Look &look);

  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  QList<TBitBtn *> buttons_;
};
