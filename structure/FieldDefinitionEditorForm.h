#pragma once
// The field definition row editor "字段选择窗口" of a record level: binds one display position
// to one slot column, with its caption, input kind, sort flag and repeat check, and writes the
// position's row of the level's definition table; an empty caption clears the position. The
// caller sets the in-fields (and the sort box) before showing it modally and reads the
// out-fields after an OK answer. Esc presses "确定"; "关闭" and the close box cancel.
//
// The archive editor (TSelectArchiveFieldForm) and the item editor
// (TSelectArchiveDetailFieldForm) are this window over their level.
#include <QString>

#include "structure/FieldDefinitions.h"
#include "structure/PanelDialog.h"

class QCheckBox;
class QLabel;
class TQZComboBox;
class TQZEdit;

class TFieldDefinitionEditorForm : public TPanelDialog {
  Q_OBJECT

 public:
  TFieldDefinitionEditorForm(const qz::fielddefinitions::DefinitionLevel &level, QWidget *owner);

  const qz::fielddefinitions::DefinitionLevel &Level() const { return level_; }

  // In: the position's current row. Out (after OK): what the position now holds.
  QString FieldName;
  QString DisplayName;
  QString FieldType;  // in: decides whether the repeat box shows
  QString FindType;
  QString FieldWidth;
  QString DisplayWidth;
  QString FieldOrder;  // the position, "1" to "21"
  int Iteration = 0;   // in: 1 ticks the repeat box

  QLabel *Label1;
  QLabel *Label2;
  QLabel *Label3;
  TQZEdit *QZEdit1;          // caption
  TQZComboBox *QZComboBox1;  // field kind
  TQZComboBox *QZComboBox2;  // input kind
  QCheckBox *CheckBox1;      // "是排序字段"
  QCheckBox *CheckBox2;      // "是否重复提示"
  TBitBtn *Button_Close;

  void FormShow() override;
  void QZComboBox1Change(QObject *sender);
  void Button_okClick(QObject *sender);
  void Button_CloseClick(QObject *sender);

 protected:
  void FormCreate() override;

 private:
  const qz::fielddefinitions::DefinitionLevel &level_;
};
