/*
 * Builds a data-entry window around one query and turns its buttons into record operations. The
 * constructor ties the query, its update object, the data source and the buttons together;
 * FormCreate then supplies dialect and database, and FormShow settles rights before button states
 * are applied. Editing handlers go through WorkQuery and the four navigation handlers through
 * NavDataSet. Both start as Query, so either can be pointed at another data set without replacing
 * the handlers.
 */
#include "shell/QZDFormUnit.h"

#include <QVBoxLayout>

#include "library/QZFun.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"

TQZDForm::TQZDForm(QWidget *owner) : TQZAppForm(owner) {
  setMinimumSize(758, 500);
  // With the minimum above, this leaves only 2 pixels of play in width and 5 in height.
  setMaximumSize(760, 505);
  resize(760, 500);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  FormLayout()->addWidget(Panel1, 1);

  button_save->setEnabled(false);
  button_cancel->setEnabled(false);
  button_check->hide();

  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  Query->SetCachedUpdates(true);
  // The text stops before the table name, so it has to be completed before the query can be
  // opened.
  Query->SetSQLText(QStringLiteral("SELECT  *  FROM  "));
  Query->SetUpdateObject(UpdateSQL1);
  Query->SqlType = urStandard;
  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  DS->SetDataSet(Query);
  DS->SetActiveColor(true);
  DS->ButtonAdd = button_add;
  DS->ButtonEdit = button_edit;
  DS->ButtonPrint = button_print;
  DS->ButtonCheck = button_check;
  DS->ButtonDelete = button_delete;
  DS->ButtonCancel = button_cancel;
  DS->ButtonSave = button_save;
  DS->ButtonFind = button_find;
  DS->ButtonPrior = button_Prior;
  DS->ButtonNext = button_next;
  DS->ButtonFirst = button_First;
  DS->ButtonLast = button_Last;
  // The link runs both ways: DS got the query as its data set above, and the query gets DS here.
  Query->QZDS = DS;

  Bind(button_add, &TQZDForm::button_addClick);
  Bind(button_edit, &TQZDForm::button_editClick);
  Bind(button_delete, &TQZDForm::button_deleteClick);
  Bind(button_cancel, &TQZDForm::button_cancelClick);
  Bind(button_First, &TQZDForm::button_FirstClick);
  Bind(button_Last, &TQZDForm::button_LastClick);
  Bind(button_Prior, &TQZDForm::Button_PriorClick);
  Bind(button_next, &TQZDForm::Button_NextClick);
}

void TQZDForm::FormCreate() {
  TQZAppForm::FormCreate();
  Query->SetStatusEditValue(QStringLiteral("未审核"));
  // Replaces the urStandard set in the constructor with the dialect current when the form is
  // created.
  Query->SqlType = CurrentSqlType;
  Query->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  // Assigned on each run of FormCreate, so a derived window that wants other targets must set them
  // after this call.
  WorkQuery = Query;
  NavDataSet = Query;
}

void TQZDForm::FormShow() {
  TQZAppForm::FormShow();
  if (!ProgramGroupName.isEmpty() && !ProgramName.isEmpty()) {
    QZChild->GetRights(ProgramGroupName, ProgramName, Rights, CurrentUserId);
    button_add->setEnabled(Rights.Add);
    button_edit->setEnabled(Rights.Add);
    button_delete->setEnabled(Rights.Add);
    button_print->setEnabled(Rights.Print);
    button_check->setEnabled(Rights.Verify);
  } else {
    // Without both names no rights are looked up; adding is granted here, while the print and
    // check buttons keep the state they had.
    Rights.Add = true;
    button_add->setEnabled(true);
    button_edit->setEnabled(true);
    button_delete->setEnabled(true);
  }
  PrepareQuery(Query);
  PrepareDataSource(DS);
  // Runs last because DS holds the same buttons that were just enabled by rights.
  DS->ApplyStateToControls();
}

TQZQuery *TQZDForm::activeWorkQuery() const {
  // Abort leaves by exception, so a handler calling this first stops before it changes a record or
  // a mode flag.
  if (!WorkQuery || !WorkQuery->Active()) Abort();
  return WorkQuery;
}

void TQZDForm::button_addClick(QObject *) {
  TQZQuery *query = activeWorkQuery();
  RefreshToday();
  query->AppendRecord();
  // Set only after AppendRecord returns: if it throws, the previous mode stands.
  IsAdding = true;
  IsEditing = false;
  IsChecking = false;
}

void TQZDForm::button_editClick(QObject *) {
  TQZQuery *query = activeWorkQuery();
  if (query->IsEmpty()) return;
  RefreshToday();
  query->EditRecord();
  IsAdding = false;
  IsEditing = true;
  IsChecking = false;
}

void TQZDForm::button_deleteClick(QObject *) {
  TQZQuery *query = activeWorkQuery();
  // The query asks for its own confirmation.
  if (!query->IsEmpty()) query->DeleteRecord();
}

void TQZDForm::button_saveClick(QObject *sender) {
  TQZAppForm::button_saveClick(sender);
  TQZQuery *query = activeWorkQuery();
  // Outside edit or insert state there is nothing to post, so the click ends after the inherited
  // step.
  if (qz::db::isEditing(query->State())) query->PostRecord();
}

void TQZDForm::button_cancelClick(QObject *) { activeWorkQuery()->CancelRecord(); }

void TQZDForm::button_checkClick(QObject *) {
  // The approval itself is the derived window's.
  if (Query->IsEmpty()) return;
  IsAdding = false;
  IsEditing = false;
  IsChecking = true;
}

void TQZDForm::button_FirstClick(QObject *) {
  // Unlike the editing handlers, a missing or empty data set gives a prompt here, not a silent
  // abort.
  if (!NavDataSet || NavDataSet->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有数据记录"));
    return;
  }
  NavDataSet->First();
}

void TQZDForm::button_LastClick(QObject *) {
  if (!NavDataSet || NavDataSet->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有数据记录"));
    return;
  }
  NavDataSet->Last();
}

void TQZDForm::Button_PriorClick(QObject *) {
  if (!NavDataSet || NavDataSet->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有数据记录"));
    return;
  }
  NavDataSet->Prior();
  // By the usual TDataSet rule, Bof turns true when Prior finds no earlier row: going from row 2
  // to row 1 is silent, and the next press prompts.
  if (NavDataSet->Bof()) ShowPromptMessage(QStringLiteral("已到第一个纪录"));
}

void TQZDForm::Button_NextClick(QObject *) {
  if (!NavDataSet || NavDataSet->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("没有数据记录"));
    return;
  }
  NavDataSet->Next();
  // The same at the end: with three rows, the press made on row 3 prompts, not the one that
  // reaches it.
  if (NavDataSet->Eof()) ShowPromptMessage(QStringLiteral("已到最后一个纪录"));
}

void TQZDForm::FormClose(TCloseAction &action) { TQZAppForm::FormClose(action); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZDFormUnit.cpp"
