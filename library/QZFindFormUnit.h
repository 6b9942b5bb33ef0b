#pragma once
// The multi-condition search window: conditions added one by one, joined by "并且" or "或者",
// listed as readable lines; OK hands the fragments to the dialog component.
#include <QStringList>

#include "library/FindConditions.h"
#include "library/FindFormBase.h"

class QGroupBox;
class TListBox;
class QRadioButton;

class TQZFindForm : public FindFormBase {
  Q_OBJECT

 public:
  explicit TQZFindForm(QWidget *parent = nullptr);

  QGroupBox *LogicGroup = nullptr;  // "查找逻辑"
  QRadioButton *AndButton = nullptr;
  QRadioButton *OrButton = nullptr;
  QPushButton *DownButton = nullptr;   // "增加"
  QPushButton *ClearButton = nullptr;  // "清除"
  TListBox *ListBox1 = nullptr;

  const QStringList &Conditions() const { return conditions_.fragments(); }
  QString conditionText() const { return conditions_.conditionText(); }
  // Everything emptied: lists, editors, lines and fragments (a new fields array).
  void clearAll();

 public slots:
  void DownButtonClick();
  void ClearButtonClick();

 protected:
  void confirm() override;
  void clearForAllData() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void showLines();
  void checkClearButton();

  qz::find::FindConditionList conditions_;
};
