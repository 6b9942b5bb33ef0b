#pragma once
// The loan editor "档案借阅录入编辑窗口": one loan of the lending list added, edited, deleted or
// browsed on the list's own query, so that the list shows every change at once. The borrower
// is picked from the borrower list, the three dates from the date dialog.
//
// The boxes are no tab stops; Enter and the arrow keys step through them in the order of the
// window's layout (number, lent, borrower, due, note, returned).
#include <QLabel>

#include "library/QZEditUnit.h"
#include "shell/QZBasePopEditShowFormUnit.h"

class TEditArchivesLendForm : public TQZBasePopEditShowForm {
  Q_OBJECT

 public:
  explicit TEditArchivesLendForm(QWidget *owner = nullptr);

  QLabel *Label1;                  // "借阅编号"
  QLabel *Label2;                  // "借阅日期"
  QLabel *Label3;                  // "借阅人员"
  QLabel *Label4;                  // "归还期限"
  QLabel *Label5;                  // "备注"
  QLabel *Label6;                  // "归还日期"
  TQZDBEdit *QZDBEdit1;            // LEND_ID
  TQZDBComboEdit *QZDBComboEdit2;  // LEND_DATE
  TQZDBComboEdit *QZDBComboEdit1;  // LEND_NAME
  TQZDBComboEdit *QZDBComboEdit4;  // RETURN_LIMIT_DATE
  TQZDBEdit *QZDBEdit2;            // NOTE
  TQZDBComboEdit *QZDBComboEdit3;  // RETURN_DATE

  // --- set by the lending list before showing
  // -----------------------------------------------------
  QString ArchiveRecordId;  // the archive a new loan belongs to
  bool StartAdding = false;
  bool StartEditing = false;
  bool AutoLendId = false;  // LEND_ID is numbered by the list's query, only shown here

  void FormShow() override;
  // With automatic loan numbers the number box is blue, always read-only and skipped.
  void ApplyAutoNumberMode();

  void Button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void QZDBComboEdit1ButtonClick(QObject *sender);
  // The borrower from the borrower list; false while the loan is neither added nor edited.
  bool PickLendName();
  void QZDBComboEdit2ButtonClick(QObject *sender);
  void QZDBComboEdit2Select(bool &keepFocus);
  void QZDBComboEdit4ButtonClick(QObject *sender);
  void QZDBComboEdit4Select(bool &keepFocus);
  void QZDBComboEdit3ButtonClick(QObject *sender);
  void QZDBComboEdit3Select(bool &keepFocus);

 protected:
  void FormCreate() override;

 private:
  bool editing() const;
  // The date dialog on a date box's column: true when a date was chosen and written.
  bool pickDate(TQZDBComboEdit *box);
  // A date box's button: the dialog while adding or editing, then the focus to `next`.
  void dateButton(TQZDBComboEdit *box, QWidget *next);
  // Enter in a date box: the dialog while adding or editing; cancelled, the focus stays.
  void dateSelect(TQZDBComboEdit *box, bool &keepFocus);
  // The boxes in the order Enter steps through them.
  void setMoveOrder();
  // The boxes and their labels in their two rows, all `height` high.
  void placeBoxes(int height);
};
