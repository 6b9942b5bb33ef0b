/*
 * Lists the catalogue rows of one key and type, and lets the user rename, delete or choose one.
 * The constructor builds the controls and the query's texts; FormShow then copies the inputs into
 * the query, fills its two parameters and opens it, so the inputs must be set before the window is
 * shown. TemplateFolder decides where content is deleted: when it is set, a file goes after the
 * commit, otherwise a row of TemplateDataTable goes inside the transaction.
 */
#include "reports/SavePrintTableEditFormUnit.h"

#include <QFile>

#include "library/QZChoiceFun.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/ui/Messages.h"
#include "reports/TemplateCatalogue.h"

namespace {

// Describes one column of the catalogue; the same list serves the query and the grid.
TFieldsData column(const char *field, const QString &caption, bool required, bool shown) {
  TFieldsData entry;
  entry.FieldName = QString::fromLatin1(field);
  entry.Caption = caption;
  entry.Kind = QStringLiteral("C");
  entry.Required = required;
  entry.Visible = shown;
  // A column of no width is always shown: the hidden ones keep a width of their own.
  entry.DisplayWidth = shown ? 0 : 10;
  return entry;
}

}  // namespace

TSavePrintTableEditForm::TSavePrintTableEditForm(QWidget *owner)
    : TEditListForm(owner, QStringLiteral("SavePrintTableEditForm"),
                    QStringLiteral("报表模板资料录入编辑窗口"), QStringLiteral("报表模板标题")) {
  QZDBEdit1->SetMaxLength(80);
  buildList(QZDBEdit1, {{&TSavePrintTableEditForm::button_add, "button_add", "增加[F5]"},
                        {&TSavePrintTableEditForm::button_edit, "button_edit", "编辑[F6]"},
                        {&TSavePrintTableEditForm::button_delete, "button_delete", "删除[F7]"},
                        {&TSavePrintTableEditForm::button_save, "button_save", "保存[F8]"},
                        {&TSavePrintTableEditForm::button_cancel, "button_cancel", "取消[F9]"},
                        {&TSavePrintTableEditForm::button_All, "button_All", "全部数据"},
                        {&TSavePrintTableEditForm::button_Ok, "button_Ok", "确定[F3]"},
                        {&TSavePrintTableEditForm::button_close, "button_close", "关闭[F12]"}});
  // An auto-default button would take Enter in a dialog, and Enter belongs to the browsed row
  // here.
  for (TBitBtn *b : {button_add, button_edit, button_delete, button_save, button_cancel, button_All,
                     button_Ok, button_close})
    b->setAutoDefault(false);
  // These two are created with the others and then put out of use, since the window keeps to the
  // rows of one key and type and adds none.
  for (TBitBtn *b : {button_add, button_All}) {
    b->setEnabled(false);
    b->hide();
  }
  resize(640, 420);
  // Enter takes the browsed row, as F3 does.
  EnterTakesRow = true;

  // The two parameters stay unfilled until FormShow. CheckData and InsertData are members because
  // the query goes on using them after this call.
  qz::report::prepareCatalogueQuery(
      *Query, *UpdateSQL1,
      QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = :PRINT_INDEX "
                     "AND PRINT_TYPE = :PRINT_TYPE"),
      CheckData, InsertData);
  // Ties the deletion of the blob row to the query's own deletion, so that it runs within
  // DeleteRecord.
  Query->BeforeDelete = [this](TDataSet *ds) { QueryBeforeDelete(ds); };
  // EDIT_NAME and EDIT_DATE are only displayed: the update texts from prepareCatalogueQuery write
  // neither of them.
  FieldsData = {column("PRINT_NAME", QStringLiteral("报表名称"), true, true),
                column("PRINT_INDEX", QStringLiteral("PRINT_INDEX"), true, false),
                column("PRINT_ID", QStringLiteral("序号"), true, false),
                column("EDIT_NAME", QStringLiteral("编辑人员"), false, true),
                column("EDIT_DATE", QStringLiteral("编辑日期"), false, true),
                column("PRINT_TYPE", QStringLiteral("PRINT_TYPE"), true, false)};
  Query->SetFieldsData(FieldsData);
  DBGrid->SetFieldsData(FieldsData);
  QZDBEdit1->SetDataField(QStringLiteral("PRINT_NAME"));

  qz::bindClick(button_edit, this, &TSavePrintTableEditForm::button_editClick);
  qz::bindClick(button_delete, this, &TSavePrintTableEditForm::button_deleteClick);
}

void TSavePrintTableEditForm::PrepareQuery() {
  qz::setSessionValues(*Query, UserName, TodayText, FocusColor);
}

void TSavePrintTableEditForm::PrepareDataSource() {
  // Whatever the user's rights: the titles of one's own templates may be changed.
  qz::prepareDataSource(*DS, {.Add = false}, EditColor, BrowseColor, FocusColor);
}

void TSavePrintTableEditForm::FormShow() {
  qz::giveColours(QZDBEdit1, BrowseColor, FocusColor);
  DBGrid->SetColor(BrowseColor);
  Query->DatabaseName = DatabaseName;
  // Replaces the dialect that prepareCatalogueQuery set, so the input SqlType has the last word.
  // It must stand before OpenQuery.
  Query->SqlType = SqlType;
  ApplyFormImeName(this, ImeName);
  PrepareQuery();
  PrepareDataSource();
  DS->ApplyStateToControls();
  QZDBEdit1->SetImeName(ImeName);
  Query->ParamByName(QStringLiteral("PRINT_INDEX")).SetAsString(PrintIndex);
  // The type is compared without its trailing blanks, so "A" and "A  " open the same rows.
  Query->ParamByName(QStringLiteral("PRINT_TYPE"))
      .SetAsString(qz::report::catalogueType(PrintType));
  Query->OpenQuery();
  // The focus starts on the rows, so the user can move through them and take one with Enter at
  // once.
  DBGrid->setFocus();
}

void TSavePrintTableEditForm::button_editClick(QObject *) {
  if (Query->IsEmpty()) return;
  Query->EditRecord();
  // EditRecord may leave the query browsing; a field may be set only when the row has really gone
  // into edit state.
  if (Query->State() == TDataSetState::dsEdit)
    Query->FieldByName(QStringLiteral("PRINT_TYPE"))->SetAsString(PrintType);
}

void TSavePrintTableEditForm::QueryBeforeDelete(TDataSet *) {
  // The blob row goes inside the transaction of the row's deletion (button_deleteClick); a
  // file only once that is committed.
  if (!TemplateFolder.isEmpty() || TemplateDataTable.isEmpty()) return;
  const QString id = Query->FieldByName(QStringLiteral("PRINT_ID"))->AsString();
  bool deleted = false;
  try {
    // templateRowDelete throws EDatabaseError for a table that is no template table. Being inside
    // the try, that ends in the same message as a statement that fails.
    deleted = ExecSql(DatabaseName, qz::report::templateRowDelete(TemplateDataTable, id));
  } catch (const EDatabaseError &) {
    deleted = false;
  }
  if (!deleted) {
    ShowPromptMessage(QStringLiteral("报表模板删除过程发生错误"));
    // Gives up the deletion under way, so that the catalogue row does not go while its content
    // stays.
    Abort();
  }
}

void TSavePrintTableEditForm::button_deleteClick(QObject *) {
  if (Query->IsEmpty()) return;
  // Read before the deletion, because afterwards the query no longer stands on this row and the
  // file's name could not be worked out.
  const QString id = Query->FieldByName(QStringLiteral("PRINT_ID"))->AsString();
  // The catalogue row and its blob row go together or not at all.
  qz::ScopedTransaction transaction(DatabaseName);
  Query->DeleteRecord();
  // Leaving here skips the commit, so the blob row's deletion does not take effect without that of
  // the catalogue row.
  if (!Query->LastPostOk) return;
  transaction.commit();
  // Removing a file cannot be rolled back, so it waits for the commit. Its result is not looked
  // at: the catalogue row is already gone.
  if (!TemplateFolder.isEmpty()) QFile::remove(qz::report::templateFilePath(TemplateFolder, id));
}

void TSavePrintTableEditForm::DSStateChange(QObject *sender) {
  // The base class sets its buttons first; the line below then decides about button_Ok.
  TEditListForm::DSStateChange(sender);
  // A row is taken only while it is browsed.
  button_Ok->setEnabled(!editingOrInserting());
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SavePrintTableEditFormUnit.cpp"
