#pragma once
// The loans of one archive "档案借阅录入编辑窗口": the rows of QZ_ARCHIVE_LEND_TABLE of the
// archive browser's current archive, added and edited in the loan editor on this window's own
// query, deleted, printed as loan forms, and followed through the browser's archives with four
// navigation buttons. Loans still out past their due date, and loans out without one, are
// coloured.
//
// Report templates find the loans as "D,SelectArchivesLendForm.Query": the window is named
// "SelectArchivesLendForm" and its query "Query".
#include <QColor>
#include <QDate>
#include <QPointer>

#include "reports/PrintDoor.h"
#include "shell/QZAppPopFormUnit.h"

class TQZ3DLabel;

class TSelectArchivesLendForm : public TQZAppPopForm {
  Q_OBJECT

 public:
  explicit TSelectArchivesLendForm(QWidget *owner = nullptr);
  ~TSelectArchivesLendForm() override;

  TQZ3DLabel *Label1;  // the archive, centred in the band above the grid
  TBitBtn *button1_first;
  TBitBtn *button1_prior;
  TBitBtn *button1_next;
  TBitBtn *button1_last;

  // --- set by the archive browser before showing ------------------------------------------------
  // The browser's list: its current row is the archive whose loans are listed.
  QPointer<TDataSet> MasterDataSet;
  // The browser's master-detail print field list, shared: the loan print writes its fields into
  // it. The window's own list until the browser hands over its own.
  TPrintFieldsArray *ArchivePrintFields;

  // --- the window's own -------------------------------------------------------------------------
  TPrintFieldsArray LendPrintFields;  // 11 entries, the last empty
  bool AutoLendId = false;            // the setting "档案借阅编号"

  void FormShow() override;
  // Shows the current archive in the caption and reads its loans again, in LEND_ID order.
  void LoadLendRecords();

  void button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void DBGridDblClick(QObject *sender) override;
  // A right-button press offers to restore the grid's default layout.
  void DBGridMouseDown(Qt::MouseButton button);
  void DBGridApplyCellAttr(QObject *sender, TField *field, TCanvas &canvas, TGridDrawState state);
  void Button_PrintClick(QObject *sender);
  void button1_firstClick(QObject *sender);
  void button1_priorClick(QObject *sender);
  void button1_nextClick(QObject *sender);
  void button1_lastClick(QObject *sender);

  // What the print hands to the print door; writes the loan fields into ArchivePrintFields.
  qz::printdoor::PrintDoorFields PrintRequest();

  // How a loan is marked against today: returned loans and loans not yet due are not.
  enum class LoanMark { None, NoDueDate, Overdue };
  static LoanMark MarkOf(const QString &returnDate, const QString &returnLimitDate,
                         const QDate &today);
  // The cell colours of a mark: a cell drawn selected changes its text colour only.
  static void ApplyMark(LoanMark mark, bool selected, QColor &brush, QColor &font);

 protected:
  void FormCreate() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The editor on this window's query, for a new loan, the current loan being edited, or the
  // current loan browsed.
  enum class EditorStart { Browsing, Adding, Editing };
  void openEditor(EditorStart start, const QString &archiveRecordId);
  QString masterValue(const QString &fieldName) const;
  QString masterCaption(const QString &fieldName) const;
  void placeCaption();

  TPrintFieldsArray ownPrintFields_;
};
