#pragma once
// The multi-condition search dialog a list window places beside its query: it shows the
// search window and hands back the WHERE fragments and the readable condition.
#include <QObject>
#include <QStringList>
#include <memory>

#include "library/FindFormBase.h"
#include "library/OpenDirDialogUnit.h"  // TLanguage
#include "library/QZFun.h"
#include "library/QZGlobals.h"

class TQZFindForm;

class TFindFormDialog : public QObject {
  Q_OBJECT
  // A form's input-method pass sets it by name.
  Q_PROPERTY(QString ImeName MEMBER ImeName)

 public:
  explicit TFindFormDialog(QObject *owner = nullptr);
  ~TFindFormDialog() override;

  TPopupWindowEvent PopupWindow;
  TNoSElectSQLEvent SelectSQL;
  TSqlType SqlType = CurrentSqlType;
  TColor ColorNotOnFocus = qz::colors::clWindow;
  TColor ColorOnFocus = 0xFFFF00;  // clAqua
  TColor Color = qz::colors::clWindow;
  TLanguage Language = GB;  // kept; this dialog does not use it
  QString Caption;
  QString ImeName;
  int FieldIndex = -1;
  int ConnectionIndex = -1;
  // When not empty, the window offers "全部数据".
  QString AllDataSql;

  // A new fields array: the window is emptied and rebuilds its lists at the next showing.
  void SetFieldsData(const TFieldsDataArray &fields);
  // Shows the window modally; true when it closed with OK or "全部数据".
  bool Execute();
  // The fragments: the first without connector, every further one beginning with " and " or
  // " or "; joined in order between "(" and ")" they are one WHERE condition.
  const QStringList &Conditions() const;
  // The readable lines, concatenated.
  void GetConditionText(QString &text) const;
  QString GetConditionText() const;
  bool IsAllData() const;

  TQZFindForm *Form() const { return form_.get(); }

 private:
  std::unique_ptr<TQZFindForm> form_;
};
