#pragma once
// The base of the designer's small dialogs: a fixed-size window in 宋体 9 points, centred on
// its owner, with a confirm and a close button in a row at the bottom. The confirm button
// closes with OK once the dialog's own check lets it; the close button, and closing by the
// title bar, close without OK. Esc presses one of the two, as each dialog chooses, and so
// does Enter where a dialog lets Enter confirm.
#include <QString>

#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

class QBoxLayout;
class QHBoxLayout;

class TDesignerDialog : public TForm {
  Q_OBJECT

 public:
  TBitBtn *OkButton;
  TBitBtn *CancelButton;

  void OkButtonClick();
  void CancelButtonClick();

 protected:
  enum class EscapeKey { Cancels, Confirms };

  TDesignerDialog(QWidget *owner, const QString &name, const QString &caption,
                  const QString &okCaption = QStringLiteral("确定"),
                  const QString &cancelCaption = QStringLiteral("取消"));

  // The dialog's content goes above the buttons.
  QBoxLayout *ContentLayout() const { return content_; }
  // Lays the window out at its final size; call once the content is in place.
  void FinishLayout(int width, int height);

  // Whether OK may close the dialog; a refusal shows its message and places the focus itself.
  virtual bool CanConfirm() { return true; }

  EscapeKey Escape = EscapeKey::Cancels;
  bool EnterConfirms = false;

  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  QBoxLayout *content_;
  bool placed_ = false;
};
