#pragma once
// The single-condition search dialog: one field, one relation and one value give one WHERE
// fragment (the users window searches with it).
#include <memory>

#include "library/FindDialogComponent.h"

class TQZFindSimpleForm;

class TFindSimpleFormDialog : public FindDialogComponent {
  Q_OBJECT

 public:
  explicit TFindSimpleFormDialog(QObject *owner = nullptr);
  ~TFindSimpleFormDialog() override;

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
