#pragma once
// The detail field definition editor "字段选择窗口": binds one display position of the detail
// layout to one slot column, with its caption, input kind, sort flag and repeat report, and
// writes the position's row of SYS_ARCHIVE_DETAIL_FIELD_TABLE; an empty caption clears the
// position. The caller sets the in-fields (and the sort box) before showing it modally and
// reads the out-fields after an OK answer. Esc presses "确定"; "关闭" and the close box cancel.
#include <QString>

#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

class QCheckBox;
class QLabel;
class QFrame;
class QShowEvent;
class TQZComboBox;
class TQZEdit;

class TSelectArchiveDetailFieldForm : public TForm {
  Q_OBJECT

 public:
  explicit TSelectArchiveDetailFieldForm(QWidget *owner = nullptr);

  // In: the position's current row. Out (after OK): what the position now holds.
  QString FieldName;
  QString FieldDisplayName;
  QString FieldType;
  QString FieldFindType;
  QString FieldWidth;
  QString FieldDisplayWidth;
  QString FieldOrder;  // the position, "1" to "21"
  int FieldIteration = 0;

  QFrame *Panel1;
  QLabel *Label1;
  QLabel *Label2;
  QLabel *Label3;
  TQZEdit *QZEdit1;          // caption
  TQZComboBox *QZComboBox1;  // field kind
  TQZComboBox *QZComboBox2;  // input kind
  QCheckBox *CheckBox1;      // "是排序字段"
  QCheckBox *CheckBox2;      // "是否重复提示"
  TBitBtn *Button_ok;
  TBitBtn *Button_Close;

  void FormShow();
  void QZComboBox1Change(QObject *sender);
  void Button_okClick(QObject *sender);
  void Button_CloseClick(QObject *sender);

  // The fixed type, widths ("30", "10") and find type of a detail slot column; false (the out
  // values untouched) for any other name.
  static bool GetSlotSpec(const QString &column, QString &fieldType, QString &fieldWidth,
                          QString &fieldDisplayWidth, QString &fieldFindType);
  // The detail column of an entry of the field-kind list; '' for any other text.
  static QString ColumnOfSlotChoice(const QString &choiceText);

 protected:
  void FormCreate() override;
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};
