#pragma once
// The company record "单位资料编辑窗口": the one row of the organisation that uses the program.
// Its name heads the main window's caption and the printed reports. Delete, find and print are
// not offered; a second row is refused.
#include "shell/QZDFormUnit.h"

class QLabel;
class TQZDBEdit;

class TCompanyForm : public TQZDForm {
  Q_OBJECT

 public:
  explicit TCompanyForm(QWidget *owner = nullptr);

  QLabel *Label1;
  QLabel *Label3;
  QLabel *Label4;
  QLabel *Label5;
  QLabel *Label2;
  TQZDBEdit *QZDBEdit1;  // COMPANY_NAME
  TQZDBEdit *QZDBEdit3;  // COMPANY_ADDRESS
  TQZDBEdit *QZDBEdit4;  // COMPANY_POSTCODE
  TQZDBEdit *QZDBEdit5;  // COMPANY_PHONE
  TQZDBEdit *QZDBEdit2;  // NOTE

  void FormShow() override;
  void button_addClick(QObject *sender) override;
  void button_editClick(QObject *sender) override;
  void button_saveClick(QObject *sender) override;
  void button_printClick(QObject *sender);

  // The main window's caption for a company name.
  static QString MainCaption(const QString &companyName);

 protected:
  void FormCreate() override;
};
