#pragma once
// The input-method chooser "输入法选择窗口" and the pass that gives a form's edit controls an
// input-method name. On this desktop a name only switches input methods on (any name) or off
// (empty) for a control; the list offers what the desktop reports, then three empty entries.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "library/QZEditUnit.h"

class TSelectImesForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectImesForm(QWidget *parent = nullptr);

  QFrame *Panel1;
  QFrame *Panel2;
  QLabel *Label10;
  TQZComboBox *QZComboBox1;
  QPushButton *Button_ok;
  QPushButton *Button_Close;

  // The chosen name: the text of QZComboBox1 (empty for an empty entry).
  QString chosenName() const { return QZComboBox1->Text(); }

 public slots:
  void FormCreate();
  void Button_okClick();
  void Button_CloseClick();

 protected:
  // Escape presses "确定", the window's cancel button.
  void keyPressEvent(QKeyEvent *event) override;
};

// Gives `imeName` to the edit controls owned by `form` (edits, combo and list boxes, lookup
// boxes, edits with a button and the grid with accounting columns); the mask edit, the grid
// with layouts and the edits with a caption label keep theirs. Nothing is activated now.
void ApplyImeNameToEdits(QWidget *form, const QString &imeName);
