#pragma once
// The multi-condition search dialog a list window places beside its query: it shows the
// search window and hands back the WHERE fragments and the readable condition.
#include <QStringList>
#include <memory>

#include "library/FindDialogComponent.h"

class TQZFindForm;

class TFindFormDialog : public FindDialogComponent {
  Q_OBJECT

 public:
  explicit TFindFormDialog(QObject *owner = nullptr);
  ~TFindFormDialog() override;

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
