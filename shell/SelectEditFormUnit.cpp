/*
 * Lets the user search, edit and pick the values of one pick-list table. The constructor wires the
 * controls and FormCreate lays out the columns; SetLookupTable then builds the statements around
 * the table and its value column, and FormShow fills in the user's stamps and opens the query.
 * SetLookupTable therefore has to come after FormCreate and before the form is shown. While the
 * form runs, searches and the button for all data reopen the same query with another statement,
 * and the data source's state decides which of two stacked edits is in front.
 */
#include "shell/SelectEditFormUnit.h"

#include <QLabel>
#include <QStackedLayout>

#include "library/PickListTables.h"
#include "library/QZChoiceFun.h"
#include "library/QZGlobals.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/Schema.h"
#include "platform/ui/Tag.h"

namespace {

// The search edit is yellow, also while it has the focus.
constexpr TColor kSearchColor = 3145727;

}  // namespace

TSelectEditForm::TSelectEditForm(QWidget *owner)
    : TEditListForm(owner, QStringLiteral("SelectEditForm"), QStringLiteral("数据选择编辑窗口"),
                    QStringLiteral("数据输入")) {
  // Made before buildList, which receives the container that both edits are placed in.
  QZEdit1 = new TQZEdit(Panel1);
  QZEdit1->setObjectName(QStringLiteral("QZEdit1"));
  qz::setTag(QZEdit1, 4);
  qz::giveColours(QZEdit1, kSearchColor, kSearchColor);
  // The two edits share one place; the one the state needs is in front.
  auto *inputPlace = new QWidget(Panel1);
  inputStack_ = new QStackedLayout(inputPlace);
  inputStack_->setContentsMargins(0, 0, 0, 0);
  // Added first, so it is in front until DSStateChange chooses: a stacked layout shows its first
  // widget by default.
  inputStack_->addWidget(QZEdit1);
  inputStack_->addWidget(QZDBEdit1);
  buildList(inputPlace, {{&TSelectEditForm::button_close, "button_close", "关闭[F12]"},
                         {&TSelectEditForm::button_Ok, "button_Ok", "确定[F3]"},
                         {&TSelectEditForm::button_add, "button_add", "增加[F5]"},
                         {&TSelectEditForm::button_edit, "button_edit", "编辑[F6]"},
                         {&TSelectEditForm::button_delete, "button_delete", "删除[F7]"},
                         {&TSelectEditForm::button_save, "button_save", "保存[F8]"},
                         {&TSelectEditForm::button_cancel, "button_cancel", "取消[F9]"},
                         {&TSelectEditForm::button_All, "button_All", "全部数据"}});
  // Wide enough for the value column (60 characters) and the four stamp columns.
  resize(900, 440);

  Query->SetCachedUpdates(true);
  Query->RequestLive = true;
  Query->ParamCheck = false;
  // SetLookupTable writes the update object's three statements once the table is known.
  Query->SetUpdateObject(UpdateSQL1);
  Query->AfterInsert = [this](TDataSet *ds) { QueryAfterInsert(ds); };
  Query->AfterPost = [this](TDataSet *ds) { QueryAfterPost(ds); };
  Query->AfterScroll = [this](TDataSet *ds) { QueryAfterScroll(ds); };
  // Uses button members whose addresses were given to buildList, so this must stay after that
  // call.
  DS->Button_Add = button_add;
  DS->Button_Find = button_All;

  qz::bindClick(button_add, this, &TSelectEditForm::button_addClick);
  qz::bindClick(button_edit, this, &TSelectEditForm::button_editClick);
  qz::bindClick(button_delete, this, &TSelectEditForm::button_deleteClick);
  qz::bindClick(button_All, this, &TSelectEditForm::button_AllClick);
  QZEdit1->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
    QZEdit1KeyDown(sender, key, shift);
  };

  // Comes last, so that whatever creation code it runs finds the edits, buttons and handlers in
  // place.
  DoCreate();
}

void TSelectEditForm::FormCreate() {
  // The value column takes the first place when the table is known.
  FieldsData.clear();
  FieldsData << TFieldsData();
  TFieldsData creator =
      shownColumn(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"), QString());
  creator.Required = true;
  FieldsData << creator
             << shownColumn(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"), QString())
             << shownColumn(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), "D")
             << shownColumn(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), QString())
             << shownColumn(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), "D")
             << TFieldsData();
  Query->SetFieldsData(FieldsData);
  DBGrid->SetFieldsData(FieldsData);

  qz::giveColours(QZDBEdit1, BrowseColor, FocusColor);
  // The grid gets the browse colour in both roles, so taking the focus does not recolour it; the
  // database edit does change to FocusColor.
  DBGrid->SetColor(BrowseColor);
  DBGrid->ColorOnFocus = BrowseColor;

  Query->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  Query->LiveWrite = CurrentSqlType != urStandard;
  Query->SqlType = CurrentSqlType;
  ApplyFormImeName(this, CurrentImeName);
}

// Points the form at one table. Table and column names cannot be bound as parameters, so they are
// joined into the SQL text; the check stands before any member is changed, and if it throws the
// form keeps its former table.
void TSelectEditForm::SetLookupTable(const QString &fieldName, const QString &caption,
                                     const QString &tableName) {
  // Only the program's own pick lists, by their own value columns, enter the statements.
  const qz::picklist::PickListTable &list =
      qz::picklist::checkedPickListTable(tableName, fieldName);
  // Taken from the list's own entry, not from the argument, so the statements carry the column
  // name as the program defines it.
  const QString &col = list.column;
  const QString &table = tableName;

  LookupField = col;
  LookupCaption = caption;
  LookupTable = table;
  // Kept as a member because button_All returns to it after a search. For table T and column NAME
  // it sorts by NAME and has no WHERE clause.
  ListSql = QStringLiteral("SELECT *  FROM ") + table + QStringLiteral(" ORDER BY ") + col;

  Query->SetTableName(table);
  Query->SetSQLText(ListSql);
  QZDBEdit1->SetDataField(col);

  // Entry 0 is the blank one FormCreate put in front; without it this index would be out of range
  // or would overwrite a stamp column.
  FieldsData[0].FieldName = col;
  FieldsData[0].Caption = caption;
  FieldsData[0].Visible = true;
  // The value is the table's key, which holds no empty value: an empty entry is refused with
  // the caption rather than by the failed write.
  FieldsData[0].Required = true;
  DBGrid->SetFieldsData(FieldsData);

  // The value is itself the key and may be edited, so the row is found by its old value. With
  // column NAME, changing "A" to "B" sets NAME = :NAME, which is "B", where NAME = :OLD_NAME,
  // which is "A"; searching for the new value would miss the row.
  UpdateSQL1->ModifySQL = QStringList{QStringLiteral("UPDATE ") + table,
                                      QStringLiteral("SET"),
                                      "  " + col + " = :" + col + ",",
                                      QStringLiteral("  EDIT_NAME = :EDIT_NAME,"),
                                      QStringLiteral("  EDIT_DATE = :EDIT_DATE,"),
                                      QStringLiteral("  CREATE_NAME = :CREATE_NAME,"),
                                      QStringLiteral("  CREATE_DATE = :CREATE_DATE"),
                                      QStringLiteral("WHERE"),
                                      "  " + col + " = :OLD_" + col};
  UpdateSQL1->InsertSQL = QStringList{
      QStringLiteral("INSERT INTO ") + table,
      "  (" + col + QStringLiteral(", EDIT_NAME, EDIT_DATE, CREATE_NAME, CREATE_DATE)"),
      QStringLiteral("VALUES"),
      "  (:" + col + QStringLiteral(", :EDIT_NAME, :EDIT_DATE, :CREATE_NAME, :CREATE_DATE)")};
  // Also goes by the old value, so a value changed in the edit but not yet stored does not
  // misdirect the delete.
  UpdateSQL1->DeleteSQL = QStringList{QStringLiteral("DELETE FROM ") + table,
                                      QStringLiteral("WHERE"), "  " + col + " = :OLD_" + col};

  Label1->setText(caption);
  setWindowTitle(caption + QStringLiteral("数据选择编辑窗口"));

  TCheckData unique;
  unique.Links[0].FieldName = col;
  unique.Links[0].ColumnName = col;
  unique.Links[0].Kind = QStringLiteral("C");
  unique.FieldName = col;
  unique.Message = caption + QStringLiteral("重复");
  // Ends after WHERE on purpose: the condition is not part of this text, and Links[0] names the
  // field and the column to compare.
  unique.SqlText = QStringLiteral("SELECT ") + col + QStringLiteral(" FROM ") + table +
                   QStringLiteral(" WHERE ");
  unique.IsDuplicateCheck = true;
  // Cleared first, so a second call replaces the check for the former table instead of adding to
  // it.
  CheckData.clear();
  CheckData << unique;
  Query->SetCheckData(CheckData);
}

// Builds the statement for a typed search. " ab " is trimmed and becomes LIKE '%ab%'; an empty
// entry becomes '%%', which matches every value that is not null. QuotedStr doubles a quote, so
// O'N becomes '%O''N%', while a typed % or _ still works as a wildcard.
QString TSelectEditForm::SearchSql(const QString &typed) const {
  const QString like =
      LookupField + QStringLiteral(" LIKE ") + QuotedStr("%" + typed.trimmed() + "%");
  const QString order = QStringLiteral(" ORDER BY ") + LookupField;
  if (FilterFieldName.isEmpty())
    return QStringLiteral("SELECT * FROM ") + LookupTable + QStringLiteral(" WHERE ") + like +
           order;
  // The filter column is the caller's: it must be a column of this table.
  if (!qz::db::findColumn(LookupTable, FilterFieldName.trimmed()) ||
      FilterFieldName.trimmed() != FilterFieldName)
    throw EDatabaseError(qz::picklist::notAPickListMessage(LookupTable, FilterFieldName));
  // The filter name enters the text as it stands, which is why one with spaces around it is
  // refused above even if its trimmed form is a column. With KIND = 1 and "ab" typed for NAME:
  // WHERE KIND = '1' AND NAME LIKE '%ab%' ORDER BY NAME.
  return QStringLiteral("SELECT * FROM ") + LookupTable + QStringLiteral(" WHERE ") +
         FilterFieldName + QStringLiteral(" = ") + QuotedStr(FilterValue) +
         QStringLiteral(" AND ") + like + order;
}

// The stamps are set at each showing, not at creation, so they carry the user and date current at
// that time. Both lists are cleared first, or showing the form again would add the same entries
// twice.
void TSelectEditForm::FormShow() {
  InsertData.clear();
  TInsertData creator;
  creator.FieldName = QStringLiteral("CREATE_NAME");
  creator.Value = CurrentUserName;
  creator.Kind = QStringLiteral("A");
  TInsertData created;
  created.FieldName = QStringLiteral("CREATE_DATE");
  created.Value = TodayText;
  created.Kind = QStringLiteral("A");
  InsertData << creator << created;
  Query->SetInsertData(InsertData);
  EditData.clear();
  EditData << TEditData{QStringLiteral("EDIT_NAME"), QString(), CurrentUserName}
           << TEditData{QStringLiteral("EDIT_DATE"), QString(), TodayText};
  Query->SetEditData(EditData);

  qz::setSessionValues(*Query, CurrentUserName, TodayText, FocusColor);
  // Every user may change the pick lists.
  qz::prepareDataSource(*DS, {}, EditColor, BrowseColor, FocusColor);
  DS->ApplyStateToControls();
  QZDBEdit1->SetImeName(CurrentImeName);

  // Opened only after the stamp data and session values are set, so no record can be edited
  // without them.
  Query->OpenQuery();
  // Fields can be counted on only once the query is open. Field 0 is the first column of SELECT *,
  // in the table's own order.
  if (Query->FieldCount() > 0) Query->Fields(0)->SetDisplayWidth(60);
}

void TSelectEditForm::button_addClick(QObject *) { Query->AppendRecord(); }

void TSelectEditForm::button_editClick(QObject *) {
  // An empty result has no current record to edit, so the click does nothing.
  if (!Query->IsEmpty()) Query->EditRecord();
}

void TSelectEditForm::button_deleteClick(QObject *) {
  if (!Query->IsEmpty()) Query->DeleteRecord();
}

// The statement is exchanged while the query is closed. If the new one fails to open, the former
// list is already gone.
void TSelectEditForm::reopen(const QString &sql) {
  Query->CloseQuery();
  Query->SetSQLText(sql);
  Query->OpenQuery();
}

void TSelectEditForm::button_AllClick(QObject *) { reopen(ListSql); }

void TSelectEditForm::QZEdit1KeyDown(QObject *, int &key, Qt::KeyboardModifiers) {
  if (key != qz::vk::Return) return;
  // SearchSql runs before reopen starts, so when it refuses the filter column the current list
  // stays open.
  reopen(SearchSql(QZEdit1->Text()));
  QZEdit1->setFocus();
}

// Shows the current record's value in the search edit, or empties it when the query is closed or
// has no such field. FindField is used because its null result can be tested here.
void TSelectEditForm::copyValueToSearchEdit() {
  TField *field = Query->Active() ? Query->FindField(LookupField) : nullptr;
  QZEdit1->SetText(field ? field->AsString() : QString());
}

// Moving to another record replaces the text in the search edit, so typed text lasts only until
// the next scroll.
void TSelectEditForm::QueryAfterScroll(TDataSet *) { copyValueToSearchEdit(); }

void TSelectEditForm::QueryAfterPost(TDataSet *) { copyValueToSearchEdit(); }

void TSelectEditForm::QueryAfterInsert(TDataSet *) {
  if (!FilterFieldName.isEmpty()) Query->FieldByName(FilterFieldName)->SetAsString(FilterValue);
}

// While a record is edited or inserted, the bound edit is in front under the column's caption; in
// any other state the search edit is, with a hint that Enter starts the search.
void TSelectEditForm::DSStateChange(QObject *sender) {
  if (editingOrInserting()) {
    Label1->setText(LookupCaption);
    inputStack_->setCurrentWidget(QZDBEdit1);
  } else {
    Label1->setText(QStringLiteral("按回车键进行查找"));
    inputStack_->setCurrentWidget(QZEdit1);
  }
  TEditListForm::DSStateChange(sender);
  // Read after the base handler has had its turn, so button_Ok follows any change made there to
  // button_add; before that call it could copy an outdated state.
  button_Ok->setEnabled(button_add->isEnabled());
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectEditFormUnit.cpp"
