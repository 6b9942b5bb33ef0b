#pragma once
// The single-condition search dialog: one field, one relation and one value give one WHERE
// fragment (the users window searches with it).
#include <QObject>
#include <memory>

#include "library/FindFormBase.h"
#include "library/OpenDirDialogUnit.h"  // TLanguage
#include "library/QZFun.h"
#include "library/QZGlobals.h"

class TQZFindSimpleForm;

class TFindSimpleFormDialog : public QObject {
  Q_OBJECT
  // A form's input-method pass sets it by name.
  Q_PROPERTY(QString ImeName MEMBER ImeName)

 public:
  explicit TFindSimpleFormDialog(QObject *owner = nullptr);
  ~TFindSimpleFormDialog() override;

  TPopupWindowEvent PopupWindow;
  TNoSElectSQLEvent SelectSQL;
  TSqlType SqlType = CurrentSqlType;
  TColor ColorNotOnFocus = qz::colors::clWindow;
  TColor ColorOnFocus = 0xFFFF00;  // clAqua
  TColor Color = qz::colors::clWindow;
  TLanguage Language = GB;  // the window font: GB 宋体 9 points, BIG5 新細明體 11 points
  QString Caption;
  QString ImeName;
  int FieldIndex = -1;
  int ConnectionIndex = -1;
  QString AllDataSql;

  // Stores the fields; the window rebuilds its lists at the next showing.
  void SetFieldsData(const TFieldsDataArray &fields);
  bool Execute();
  // The fragment built by the last OK.
  void GetWhereText(QString &text) const;
  QString GetWhereText() const;
  bool IsAllData() const;

  TQZFindSimpleForm *Form() const { return form_.get(); }

 private:
  std::unique_ptr<TQZFindSimpleForm> form_;
};
