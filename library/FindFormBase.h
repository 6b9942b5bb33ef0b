#pragma once
// What the two search windows share: the field list, the relation list, the value editors in
// one place, the field change that picks the editor for a find code, the value button (date
// dialog or the caller's picker) and the key handling. The multi-condition window adds its
// condition list; the single-condition window builds one fragment on OK.
#include <QDialog>
#include <QString>
#include <functional>

#include "library/FindConditions.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/ui/Colors.h"

class QLabel;
class QPushButton;
class QGridLayout;
class QWidget;
class QLayout;
class TQZComboBox;
class TQZEdit;
class TQZComboEdit;

// Asks the caller for a value of a pick kind: Value (in and out) is the text shown, ID (out)
// the text the fragment uses; FieldName names the column.
using TPopupWindowEvent =
    std::function<void(QString &Value, QString &ID, const QString &FieldName)>;
// Fills the value list of a field of find code "S"; Value is the field's name.
using TNoSElectSQLEvent = std::function<void(const QString &Value, TQZComboBox *ComboBox)>;

class FindFormBase : public QDialog {
  Q_OBJECT

 public:
  FindFormBase(qz::find::FindDialogKind kind, QWidget *parent = nullptr);
  ~FindFormBase() override;

  QLabel *FieldLabel = nullptr;      // "查找字段"
  QLabel *RelationLabel = nullptr;   // "查找关系"
  QLabel *ValueLabel = nullptr;      // "查找值"
  QLabel *YearLabel = nullptr;       // "查找年份"
  QLabel *MonthLabel = nullptr;      // "查找月份"
  TQZComboBox *ComboBox1 = nullptr;  // the fields
  TQZComboBox *ComboBox2 = nullptr;  // the relations
  TQZEdit *TextEdit = nullptr;
  TQZEdit *YearEdit = nullptr;
  TQZEdit *MonthEdit = nullptr;
  TQZComboEdit *DateEdit = nullptr;
  TQZComboBox *ComboBox3 = nullptr;  // the value list
  QPushButton *SureButton = nullptr;
  QPushButton *AllDataButton = nullptr;
  QPushButton *CloseButton = nullptr;

  // Set by the dialog component before each showing.
  TPopupWindowEvent PopupWindow;
  TNoSElectSQLEvent SelectSQL;
  TSqlType SqlType = urStandard;
  TColor CalendarColor = qz::colors::clWhite;
  QFont DateDialogFont;  // the font the date dialog takes

  void setFieldsArray(const TFieldsDataArray &fields);
  void setRelations(const TFindConnectNamearray &relations) { relations_ = relations; }
  void setRefill() { refill_ = true; }
  const TFieldsDataArray &fields() const { return fields_; }
  const TFindConnectNamearray &relations() const { return relations_; }

  bool isAllData() const { return allData_; }
  QString valueKind() const { return valueKind_; }
  QString pickedValue() const { return pickedValue_; }
  QString pickedId() const { return pickedId_; }
  QString popupFieldName() const { return popupFieldName_; }

  // The three colours of the value and list controls.
  void applyColors(TColor notOnFocus, TColor onFocus, TColor color);
  // The field list, the relation list and the value editors emptied.
  void clearEditors();
  // Selects a field or relation without running the field change.
  void preselect(int fieldIndex, int relationIndex);

  // The window's editors as the condition builder reads them.
  qz::find::FindInput currentInput() const;
  // Shows a refusal and gives the focus to the control it names.
  void refuse(const QString &message, qz::find::FindControl focus);
  void focusControl(qz::find::FindControl control);
  // Applies what a built condition does to the picked id and the relation list ("BF").
  void applyOutcome(const qz::find::FindOutcome &outcome);

 public slots:
  void FieldChange();
  void ValueButtonClick();
  void SureButtonClick();
  void AllDataButtonClick();
  void CloseButtonClick();

 protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

  // The multi window builds its list; the single window its one fragment.
  virtual void confirm() = 0;
  virtual void clearForAllData() {}
  // Where the subclasses put their own controls: below the field row, and the button row.
  QGridLayout *upperLayout() const { return upper_; }
  QWidget *upperPanel() const { return upperPanel_; }
  void addButton(QPushButton *button);
  void installKeyPreview();

  qz::find::FindDialogKind kind_;
  bool allData_ = false;

 private:
  void fillLists();
  void resetValueEditors();
  void showEditor(qz::find::FindControl editor);
  void removeLike();
  void selectEquals(bool enabled);
  void tintValue(qz::find::ValueTint tint);
  bool fieldMatches(const TFieldsData &field, const QString &entry) const;
  void pickDate();
  QObject *ownerControl(QObject *object) const;

  TFieldsDataArray fields_;
  TFindConnectNamearray relations_;
  bool refill_ = true;
  QString valueKind_;
  QString pickedValue_;
  QString pickedId_;
  QString popupFieldName_;
  QGridLayout *upper_ = nullptr;
  QWidget *upperPanel_ = nullptr;
  QLayout *buttons_ = nullptr;
};
