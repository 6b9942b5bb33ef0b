#pragma once
// "报表模板资料录入编辑窗口": the catalogue rows of one caller key and template type, to rename,
// delete or choose one. The designer opens it for "打开"; on OK its query stands on the chosen
// row. Rows are not added here. Deleting a row deletes its template content with it: a blob
// row in the same transaction as the catalogue row, a file once both are gone.
#include "shell/EditListForm.h"

class TSavePrintTableEditForm : public TEditListForm {
  Q_OBJECT

 public:
  explicit TSavePrintTableEditForm(QWidget *owner = nullptr);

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

  void PrepareQuery();
  void PrepareDataSource();

  void FormShow() override;
  void button_editClick(QObject *sender);
  void button_deleteClick(QObject *sender);
  void QueryBeforeDelete(TDataSet *dataSet);
  void DSStateChange(QObject *sender) override;
};
