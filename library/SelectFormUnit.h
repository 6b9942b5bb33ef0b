#pragma once
// The data selection window "数据选择窗口": a grid over a query that the caller prepares and
// opens; the user picks a row and confirms (modal result 1) or closes (2). The caller then reads
// the chosen row from Query_Select.
#include <QDialog>
#include <memory>

#include "library/QZNDBGridUnit.h"
#include "platform/ui/Colors.h"

class QFrame;
class QPushButton;
class TDataSource;
class TQuery;

class TSelectForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectForm(QWidget *parent = nullptr);
  ~TSelectForm() override;

  QFrame *Panel_Select;
  QFrame *Panel2;
  // The grid over Source_Select.
  TQZNDBGrid *DBGrid;
  QFrame *Panel1;
  QPushButton *Button_OK;
  QPushButton *Button_Cancel;
  TDataSource *Source_Select;
  TQuery *Query_Select;

  // The grid's colour, as the callers give it.
  void SetGridColor(TColor color);

  // Spreads the fields' display widths so that together they come to about 102 characters.
  static void SpreadDisplayWidths(TQuery *query);

  void Button_OKClick();
  void Button_CancelClick();
  void DBGridDblClick();

 protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void reject() override;

 private:
  void applyColumnWidths();
};
