#pragma once
// The query window of the document and picture queries: a tool bar with statistics, find, the
// four navigation buttons, print and close over one query. Its rights are always read from the
// rights table, for the program group and program a derived window must set.
#include <QFrame>
#include <QPointer>

#include "library/QZDataSourceUnit.h"
#include "library/QZQueryUnit.h"
#include "shell/QZBaseFormUnit.h"

class QVBoxLayout;

class TQZAnalyzeForm : public TQZBaseForm {
  Q_OBJECT

 public:
  explicit TQZAnalyzeForm(QWidget *owner = nullptr);

  TCoolBar *CoolBar1;
  TToolBar *ToolBar1;
  TToolButton *Button_New;
  TToolButton *button_analyze;
  TToolButton *button_find;
  TToolButton *button_First;
  TToolButton *button_Prior;
  TToolButton *button_next;
  TToolButton *button_Last;
  TToolButton *button_print;
  TToolButton *button_close;
  TToolButton *button_Other;
  QFrame *Panel1000;
  QList<QIcon> ImageList1;
  TQZQuery *Query;
  TQZDataSource *DS;

  // What the navigation buttons move: Query after creation.
  QPointer<TDataSet> NavDataSet;

  void FormShow() override;
  void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

  virtual void button_FirstClick(QObject *sender);
  virtual void button_PriorClick(QObject *sender);
  virtual void button_nextClick(QObject *sender);
  virtual void button_LastClick(QObject *sender);
  virtual void button_closeClick(QObject *sender);

 protected:
  void FormCreate() override;
  void FormClose(TCloseAction &action) override;
  // The window's layout: the cool bar on top; derived windows add what goes below.
  QVBoxLayout *FormLayout() const { return formLayout_; }

 private:
  QVBoxLayout *formLayout_;
};
