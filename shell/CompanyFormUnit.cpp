/*
 * Edits the single company row held in SYS_COMPANY_TABLE, building on the add, edit and save
 * handling of TQZDForm. The constructor lays out labelled edits bound to DS, so the code here
 * copies no values between the edits and the row. FormCreate then describes the columns, the
 * duplicate check and the SQL statements before it opens the query, and FormShow supplies the user
 * and date values for new and changed rows. A successful save passes the name on to the global
 * CompanyName and to the main window's title.
 */
#include "shell/CompanyFormUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "platform/ui/Application.h"

// Puts the name directly before a fixed suffix, with no separator; an empty name leaves the suffix
// alone as the caption.
QString TCompanyForm::MainCaption(const QString &companyName) {
  return companyName + QStringLiteral("档案管理系统");
}

TCompanyForm::TCompanyForm(QWidget *owner) : TQZDForm(owner) {
  setObjectName(QStringLiteral("CompanyForm"));
  setWindowTitle(QStringLiteral("单位资料编辑窗口"));

  // Panel1 is the parent of each edit and so deletes it. The field name is the only link to the
  // table, so it must match a column of the query.
  auto makeEdit = [this](const char *name, const char *field, int width) {
    auto *edit = new TQZDBEdit(Panel1);
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetDataSource(DS);
    edit->SetDataField(QString::fromLatin1(field));
    edit->setFixedWidth(width);
    return edit;
  };
  auto makeLabel = [this](const char *name, const QString &caption) {
    auto *label = new QLabel(caption, Panel1);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
  };
  Label1 = makeLabel("Label1", QStringLiteral("单位名称"));
  QZDBEdit1 = makeEdit("QZDBEdit1", "COMPANY_NAME", 420);
  Label3 = makeLabel("Label3", QStringLiteral("单位地址"));
  QZDBEdit3 = makeEdit("QZDBEdit3", "COMPANY_ADDRESS", 420);
  Label4 = makeLabel("Label4", QStringLiteral("邮编"));
  QZDBEdit4 = makeEdit("QZDBEdit4", "COMPANY_POSTCODE", 120);
  Label5 = makeLabel("Label5", QStringLiteral("电话"));
  QZDBEdit5 = makeEdit("QZDBEdit5", "COMPANY_PHONE", 200);
  Label2 = makeLabel("Label2", QStringLiteral("备注"));
  QZDBEdit2 = makeEdit("QZDBEdit2", "NOTE", 420);

  auto *fields = new QGridLayout;
  fields->setHorizontalSpacing(10);
  fields->setVerticalSpacing(16);
  int row = 0;
  // The order of this list is the order on screen, not that of the member numbers: Label2 with the
  // note comes last, in row 4.
  for (const auto &[label, edit] : {std::pair<QLabel *, TQZDBEdit *>{Label1, QZDBEdit1},
                                    {Label3, QZDBEdit3},
                                    {Label4, QZDBEdit4},
                                    {Label5, QZDBEdit5},
                                    {Label2, QZDBEdit2}}) {
    label->setBuddy(edit);
    fields->addWidget(label, row, 0);
    fields->addWidget(edit, row, 1, Qt::AlignLeft);
    ++row;
  }
  // Column 2 holds no widget. It takes the spare width, so the edits stay next to their labels
  // when the window grows.
  fields->setColumnStretch(2, 1);
  auto *panel = new QVBoxLayout(Panel1);
  panel->setContentsMargins(80, 30, 40, 20);
  // The stretches of 1 above and 2 below share out the spare height: with 90 pixels left over, 30
  // go above the fields and 60 below.
  panel->addStretch(1);
  panel->addLayout(fields);
  panel->addStretch(2);

  button_delete->hide();
  button_find->hide();
  button_print->hide();
  Bind(button_print, &TCompanyForm::button_printClick);
  Bind(button_add, &TCompanyForm::button_addClick);
  Bind(button_edit, &TCompanyForm::button_editClick);
}

// Prepares the query completely before OpenQuery runs. A new column has to be added to FieldsData
// and to both the update and the insert statement, or its value is not stored.
void TCompanyForm::FormCreate() {
  TQZDForm::FormCreate();
  FieldsData = {
      shownColumn(QStringLiteral("COMPANY_ID"), QStringLiteral("单位编号"), "C", QString(), true),
      shownColumn(QStringLiteral("COMPANY_NAME"), QStringLiteral("单位名称"), "C", "T", true),
      shownColumn(QStringLiteral("COMPANY_ADDRESS"), QStringLiteral("单位地址"), "C", "T"),
      shownColumn(QStringLiteral("COMPANY_POSTCODE"), QStringLiteral("邮编"), "C", "T"),
      shownColumn(QStringLiteral("COMPANY_PHONE"), QStringLiteral("电话"), "C", "T"),
      shownColumn(QStringLiteral("NOTE"), QStringLiteral("备注")),
      shownColumn(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员")),
      shownColumn(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), "D"),
      shownColumn(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员")),
      shownColumn(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), "D"),
  };
  // These settings go by position, so COMPANY_ID must stay entry 0 and COMPANY_NAME entry 1 in the
  // list above. The id column is hidden, and the name column is tied to its edit.
  FieldsData[0].Visible = false;
  FieldsData[0].DisplayWidth = -1;
  FieldsData[1].Control = QZDBEdit1;
  TCheckData check;
  check.FieldName = QStringLiteral("COMPANY_ID");
  check.Links[0].FieldName = QStringLiteral("COMPANY_ID");
  check.Links[0].ColumnName = QStringLiteral("COMPANY_ID");
  check.Links[0].Kind = QStringLiteral("C");
  // The text stops at WHERE and cannot run as it stands. Links[0] names the field and the column
  // from which the condition is to be made.
  check.SqlText = QStringLiteral("SELECT COMPANY_ID FROM SYS_COMPANY_TABLE WHERE ");
  check.Message = QStringLiteral("单位重复");
  check.IsDuplicateCheck = true;
  CheckData = {check};
  Query->SetFieldsData(FieldsData);
  Query->SetCheckData(CheckData);
  Query->SetTableName(QStringLiteral("SYS_COMPANY_TABLE"));
  // The OLD_ parameters stand for the values before the edit, so the row is still found when its
  // id or name changes. Renaming A to B sets COMPANY_NAME to B where COMPANY_NAME is A.
  UpdateSQL1->ModifySQL = {QStringLiteral("update SYS_COMPANY_TABLE"),
                           QStringLiteral("set"),
                           QStringLiteral("  COMPANY_ID = :COMPANY_ID,"),
                           QStringLiteral("  COMPANY_NAME = :COMPANY_NAME,"),
                           QStringLiteral("  COMPANY_ADDRESS = :COMPANY_ADDRESS,"),
                           QStringLiteral("  COMPANY_POSTCODE = :COMPANY_POSTCODE,"),
                           QStringLiteral("  COMPANY_PHONE = :COMPANY_PHONE,"),
                           QStringLiteral("  NOTE = :NOTE,"),
                           QStringLiteral("  CREATE_NAME = :CREATE_NAME,"),
                           QStringLiteral("  CREATE_DATE = :CREATE_DATE,"),
                           QStringLiteral("  EDIT_NAME = :EDIT_NAME,"),
                           QStringLiteral("  EDIT_DATE = :EDIT_DATE"),
                           QStringLiteral("where"),
                           QStringLiteral("  COMPANY_ID = :OLD_COMPANY_ID and"),
                           QStringLiteral("  COMPANY_NAME = :OLD_COMPANY_NAME")};
  // Columns and values are matched by position, so both lists must keep the same order.
  UpdateSQL1->InsertSQL = {
      QStringLiteral("insert into SYS_COMPANY_TABLE"),
      QStringLiteral("  (COMPANY_ID, COMPANY_NAME, COMPANY_ADDRESS, COMPANY_POSTCODE, "
                     "COMPANY_PHONE, NOTE, CREATE_NAME, CREATE_DATE, EDIT_NAME, EDIT_DATE)"),
      QStringLiteral("values"),
      QStringLiteral("  (:COMPANY_ID, :COMPANY_NAME, :COMPANY_ADDRESS, :COMPANY_POSTCODE, "
                     ":COMPANY_PHONE, :NOTE, :CREATE_NAME, :CREATE_DATE, :EDIT_NAME, :EDIT_DATE)")};
  UpdateSQL1->DeleteSQL = {QStringLiteral("delete from SYS_COMPANY_TABLE"), QStringLiteral("where"),
                           QStringLiteral("  COMPANY_ID = :OLD_COMPANY_ID and"),
                           QStringLiteral("  COMPANY_NAME = :OLD_COMPANY_NAME")};
  ProgramGroupName = QStringLiteral("档案管理");
  ProgramName = QStringLiteral("单位名称录入编辑");
  Query->OpenQuery();
  SelectText = QStringLiteral("SELECT * FROM SYS_COMPANY_TABLE WHERE ");
}

// The user name and the date are read here and not in FormCreate, so they are those in force when
// the window is shown.
void TCompanyForm::FormShow() {
  TQZDForm::FormShow();
  TInsertData id;
  id.FieldName = QStringLiteral("COMPANY_ID");
  id.Caption = QStringLiteral("单位编号");
  id.Kind = QStringLiteral("C");
  // The id gets a width but no value here, while the two entries of kind A below bring their value
  // with them.
  id.Width = 6;
  TInsertData createName;
  createName.FieldName = QStringLiteral("CREATE_NAME");
  createName.Caption = QStringLiteral("建档人员");
  createName.Kind = QStringLiteral("A");
  createName.Value = CurrentUserName;
  TInsertData createDate;
  createDate.FieldName = QStringLiteral("CREATE_DATE");
  createDate.Caption = QStringLiteral("建档日期");
  createDate.Kind = QStringLiteral("A");
  createDate.Value = TodayText;
  InsertData = {id, createName, createDate};
  // Only the editor and the edit date are listed for changes; the creator and creation date appear
  // in InsertData alone.
  EditData = {{QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), CurrentUserName},
              {QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), TodayText}};
  Query->SetInsertData(InsertData);
  Query->SetEditData(EditData);
}

void TCompanyForm::button_addClick(QObject *sender) {
  // IsEmpty is asked only of an active query. With one row present the message appears and nothing
  // is added; with no row, or with the query inactive, the base class handles the click.
  if (Query->Active() && !Query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("单位名称只能有一个"));
    return;
  }
  TQZDForm::button_addClick(sender);
}

void TCompanyForm::button_editClick(QObject *sender) { TQZDForm::button_editClick(sender); }

void TCompanyForm::button_saveClick(QObject *sender) {
  // The base class must post first, because LastPostOk and the field value are read afterwards. If
  // the post fails, CompanyName and the caption keep the old name.
  TQZDForm::button_saveClick(sender);
  if (!Query->LastPostOk) return;
  // DatabaseBackup builds its file names from CompanyName, so later backups carry the new name
  // without a restart.
  CompanyName = Query->FieldByName(QStringLiteral("COMPANY_NAME"))->AsString();
  if (QWidget *main = qz::app::mainForm()) main->setWindowTitle(MainCaption(CompanyName));
}

void TCompanyForm::button_printClick(QObject *) {}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_CompanyFormUnit.cpp"
