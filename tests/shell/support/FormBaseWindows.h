/*
 * Builds four small windows that run the form bases against SYS_USER_TABLE. Constructors only
 * create and lay out widgets; FormCreate then runs the base's version and, in the two lists and
 * the query window, hands the shared columns and SELECT to grid and query and opens the query as
 * its last step. The editor opens no query: its fields are bound to DS in the constructor. Button
 * presses end up in each window's Pressed record, where a test can read them back.
 */
#pragma once
// Windows derived from each form base as the program derives them, over the users table: a
// menu list, a pop-up list, a pop-up editor and a query window. Each notes the handlers of the
// buttons that the bases leave to the derived window (find, print, statistics).
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZNDBGridUnit.h"
#include "platform/db/Aliases.h"
#include "platform/db/UpdateSQL.h"
#include "shell/QZAnalyzeFormUnit.h"
#include "shell/QZAppPopFormUnit.h"
#include "shell/QZBasePopEditShowFormUnit.h"
#include "shell/QZDFormUnit.h"

namespace qz::test {

// The user window's update texts: head and table alone on the first line, keyed by USE_ID.
inline void userUpdateTexts(TUpdateSQL &u) {
  u.InsertSQL = {"insert into SYS_USER_TABLE", "  (USE_ID, USE_NAME, NOTE)", "values",
                 "  (:USE_ID, :USE_NAME, :NOTE)"};
  // The set part writes :USE_ID but the where part looks for :OLD_USE_ID, so when a user's key is
  // changed from 0001 to 0002 the row stored under 0001 is still found.
  u.ModifySQL = {
      "update SYS_USER_TABLE", "set",   "  USE_ID = :USE_ID,",   "  USE_NAME = :USE_NAME,",
      "  NOTE = :NOTE",        "where", "  USE_ID = :OLD_USE_ID"};
  u.DeleteSQL = {"delete from SYS_USER_TABLE", "where", "  USE_ID = :OLD_USE_ID"};
}

// Selects the same three columns that userColumns describes and the update texts write; a column
// added here needs an entry in both. Sorting by the key gives a fixed row order.
inline const char *const kUserSql =
    "SELECT USE_ID, USE_NAME, NOTE FROM SYS_USER_TABLE ORDER BY USE_ID";

inline TFieldsDataArray userColumns() {
  // Sized before filling, which makes indices 0 to 2 valid; a further column needs a larger size
  // here.
  TFieldsDataArray columns(3);
  columns[0].FieldName = "USE_ID";
  columns[0].Caption = "编号";
  columns[0].DisplayWidth = 12;
  columns[1].FieldName = "USE_NAME";
  columns[1].Caption = "用户名称";
  columns[1].DisplayWidth = 20;
  columns[2].FieldName = "NOTE";
  columns[2].Caption = "备注";
  columns[2].DisplayWidth = 30;
  for (TFieldsData &c : columns) c.Visible = true;
  return columns;
}

// Notes the handlers of a window's own buttons.
struct Pressed {
  QStringList names;
  QList<QObject *> senders;
  // The returned handler keeps a pointer to this record, not a copy, so the record must stay at
  // its address for as long as a button can call it. Each call appends to both lists, so names[i]
  // and senders[i] describe the same press.
  TNotifyEvent handler(const QString &name) {
    return [this, name](QObject *sender) {
      names << name;
      senders << sender;
    };
  }
};

// A menu list of users on TQZDForm.
class TUserListForm : public TQZDForm {
 public:
  explicit TUserListForm(QWidget *owner, bool withProgram = true)
      : TQZDForm(owner), withProgram_(withProgram) {
    setObjectName("UserListForm");
    setWindowTitle("用户资料录入编辑");
    DBGrid = new TQZNDBGrid(Panel1);
    DBGrid->setObjectName("DBGrid");
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(DBGrid);
  }

  void FormCreate() override {
    // The base goes first, so whatever it assigns to these members cannot overwrite the settings
    // made below.
    TQZDForm::FormCreate();
    // Without withProgram the two program names stay as the base leaves them.
    if (withProgram_) {
      ProgramGroupName = "档案管理";
      ProgramName = "档案资料录入编辑管理";
    }
    FieldsData = userColumns();
    DBGrid->SetFieldsData(FieldsData);
    DBGrid->SetDataSource(DS);
    Query->DBNGride = DBGrid;
    Query->SetFieldsData(FieldsData);
    Query->SetTableName("SYS_USER_TABLE");
    Query->SetSQLText(kUserSql);
    userUpdateTexts(*UpdateSQL1);
    *qz::clickHandler(button_find) = pressed.handler("find");
    *qz::clickHandler(button_print) = pressed.handler("print");
    // Opened last: the SELECT, columns and update texts have to be in place before rows are read.
    Query->OpenQuery();
  }

  TQZNDBGrid *DBGrid;
  Pressed pressed;

 private:
  bool withProgram_;
};

// A pop-up list of users on TQZAppPopForm.
class TUserPopList : public TQZAppPopForm {
 public:
  explicit TUserPopList(QWidget *owner, bool withProgram = false)
      : TQZAppPopForm(owner), withProgram_(withProgram) {
    setObjectName("UserPopList");
    setWindowTitle("用户选择");
    auto *label = new QLabel("用户名称", Panel3);
    Filter = new TQZEdit(Panel3);
    auto *row = new QHBoxLayout(Panel3);
    row->addWidget(label);
    row->addWidget(Filter, 1);
  }

  void FormCreate() override {
    TQZAppPopForm::FormCreate();
    if (withProgram_) {
      ProgramGroupName = "档案管理";
      ProgramName = "档案资料录入编辑管理";
    }
    FieldsData = userColumns();
    DBGrid->SetFieldsData(FieldsData);
    Query->SetFieldsData(FieldsData);
    Query->DatabaseName = qz::db::MainDatabaseName;
    Query->SetTableName("SYS_USER_TABLE");
    Query->SetSQLText(kUserSql);
    userUpdateTexts(*UpdateSQL1);
    button_find->OnClick = pressed.handler("find");
    Button_Print->OnClick = pressed.handler("print");
    Query->OpenQuery();
  }

  TQZEdit *Filter;
  Pressed pressed;

 private:
  bool withProgram_;
};

// The editor of one user on TQZBasePopEditShowForm, over its opener's query.
class TUserEditor : public TQZBasePopEditShowForm {
 public:
  explicit TUserEditor(QWidget *owner = nullptr) : TQZBasePopEditShowForm(owner) {
    setObjectName("UserEditor");
    setWindowTitle("用户资料");
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // Builds one row, label in column 0 and bound edit in column 1, and returns the edit. The
    // object name joins a prefix and the field, as in DBEdit_USE_ID for row 0, so the edit can be
    // looked up by name.
    auto field = [&](int row, const char *caption, const char *name) {
      grid->addWidget(new QLabel(QString::fromUtf8(caption), Panel1), row, 0);
      auto *edit = new TQZDBEdit(Panel1);
      edit->setObjectName(QString("DBEdit_") + name);
      edit->SetDataSource(DS);
      edit->SetDataField(name);
      grid->addWidget(edit, row, 1);
      return edit;
    };
    UserId = field(0, "用户编号", "USE_ID");
    UserName = field(1, "用户名称", "USE_NAME");
    Note = field(2, "备注", "NOTE");
    grid->setColumnStretch(1, 1);
  }

  void FormCreate() override {
    TQZBasePopEditShowForm::FormCreate();
    *qz::clickHandler(Button_Print) = pressed.handler("print");
  }

  TQZDBEdit *UserId, *UserName, *Note;
  Pressed pressed;
};

// A query window on TQZAnalyzeForm.
class TUserQueryForm : public TQZAnalyzeForm {
 public:
  explicit TUserQueryForm(QWidget *owner) : TQZAnalyzeForm(owner) {
    setObjectName("UserQueryForm");
    setWindowTitle("用户查询");
    DBGrid = new TQZNDBGrid(this);
    FormLayout()->addWidget(DBGrid, 1);
  }

  void FormCreate() override {
    TQZAnalyzeForm::FormCreate();
    ProgramGroupName = "档案管理";
    ProgramName = "档案电子文档查询管理";
    FieldsData = userColumns();
    DBGrid->SetFieldsData(FieldsData);
    DBGrid->SetDataSource(DS);
    Query->DBNGride = DBGrid;
    Query->SetFieldsData(FieldsData);
    Query->DatabaseName = qz::db::MainDatabaseName;
    // Only a SELECT is given, with no table name or update texts, unlike the two list windows.
    Query->SetSQLText(kUserSql);
    *qz::clickHandler(button_analyze) = pressed.handler("analyze");
    *qz::clickHandler(button_find) = pressed.handler("find");
    *qz::clickHandler(button_print) = pressed.handler("print");
    Query->OpenQuery();
  }

  // Declared in this class, while TUserListForm and TUserPopList assign the FieldsData they
  // inherit.
  TFieldsDataArray FieldsData;
  TQZNDBGrid *DBGrid;
  Pressed pressed;
};

}  // namespace qz::test
