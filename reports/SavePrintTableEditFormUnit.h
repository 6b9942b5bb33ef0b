#pragma once
// "报表模板资料录入编辑窗口": the catalogue rows of one caller key and template type, to rename,
// delete or choose one. The designer opens it for "打开"; on OK its query stands on the chosen
// row. Rows are not added here. Deleting a row deletes its template content with it: a blob
// row in the same transaction as the catalogue row, a file once both are gone.
#include <QFrame>

#include "library/QZDataSourceUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZNDBGridUnit.h"
#include "library/QZQueryUnit.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

class QLabel;

class TSavePrintTableEditForm : public TForm {
  Q_OBJECT

 public:
  explicit TSavePrintTableEditForm(QWidget *owner = nullptr);
  ~TSavePrintTableEditForm() override;

  // ---- Inputs, set before showing.
  QString PrintIndex;
  QString PrintType;
  QString TemplateFolder;
  QString TemplateDataTable;
  QString DatabaseName;
  QString TodayText;
  QString ImeName;
  QString UserName;
  TColor BrowseColor = 14875896;
  TColor FocusColor = 0;
  TColor EditColor = 16777215;
  TSqlType SqlType = urStandard;

  QFrame *Panel1;
  QLabel *Label1;  // "报表模板标题"
  TQZDBEdit *QZDBEdit1;
  TQZNDBGrid *DBGrid;
  QFrame *Panel2;
  TBitBtn *button_add;  // never offered
  TBitBtn *button_edit;
  TBitBtn *button_delete;
  TBitBtn *button_save;
  TBitBtn *button_cancel;
  TBitBtn *button_All;  // never offered
  TBitBtn *button_Ok;
  TBitBtn *button_close;
  TQZQuery *Query;
  TQZDataSource *DS;
  TUpdateSQL *UpdateSQL1;

  TFieldsDataArray FieldsData;
  TCheckDataArray CheckData;
  TInsertDataArray InsertData;

  void PrepareQuery();
  void PrepareDataSource();

  void FormShow();
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift);
  void FormCloseQuery(bool &canClose);
  void button_editClick(QObject *sender);
  void button_deleteClick(QObject *sender);
  void button_saveClick(QObject *sender);
  void button_cancelClick(QObject *sender);
  void button_OkClick(QObject *sender);
  void button_closeClick(QObject *sender);
  void DBGridDblClick(QObject *sender);
  void QueryBeforeDelete(TDataSet *dataSet);
  void DSStateChange(QObject *sender);

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool editingOrInserting() const;

  bool shownOnce_ = false;
};
