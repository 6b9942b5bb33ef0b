#include "shell/SelectEditFormUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "library/PickListTables.h"
#include "library/QZChoiceFun.h"
#include "library/QZGlobals.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/Schema.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Tag.h"

namespace {

// The search edit is yellow, also while it has the focus.
constexpr TColor kSearchColor = 3145727;

}  // namespace

TSelectEditForm::TSelectEditForm(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SelectEditForm"));
  setWindowTitle(QStringLiteral("数据选择编辑窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Label1 = new QLabel(QStringLiteral("数据输入"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QZDBEdit1 = new TQZDBEdit(Panel1);
  QZDBEdit1->setObjectName(QStringLiteral("QZDBEdit1"));
  QZEdit1 = new TQZEdit(Panel1);
  QZEdit1->setObjectName(QStringLiteral("QZEdit1"));
  qz::setTag(QZEdit1, 4);
  QZEdit1->SetColor(kSearchColor);
  QZEdit1->NormalColor = kSearchColor;
  QZEdit1->ColorOnFocus = kSearchColor;
  // The two edits share one place; the one the state needs is in front.
  auto *inputPlace = new QWidget(Panel1);
  inputStack_ = new QStackedLayout(inputPlace);
  inputStack_->setContentsMargins(0, 0, 0, 0);
  inputStack_->addWidget(QZEdit1);
  inputStack_->addWidget(QZDBEdit1);
  auto *top = new QHBoxLayout(Panel1);
  top->setContentsMargins(10, 6, 10, 6);
  top->setSpacing(8);
  top->addWidget(Label1);
  top->addWidget(inputPlace, 1);

  DBGrid = new TQZNDBGrid(this);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  DBGrid->SetOptions(DBGrid->Options() | dgRowSelect);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto button = [this](const char *name, const char *caption) {
    auto *b = new TBitBtn(QString::fromUtf8(caption), Panel2);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(75, 25);
    return b;
  };
  button_close = button("button_close", "关闭[F12]");
  button_Ok = button("button_Ok", "确定[F3]");
  button_add = button("button_add", "增加[F5]");
  button_edit = button("button_edit", "编辑[F6]");
  button_delete = button("button_delete", "删除[F7]");
  button_save = button("button_save", "保存[F8]");
  button_cancel = button("button_cancel", "取消[F9]");
  button_All = button("button_All", "全部数据");
  auto *buttons = new QHBoxLayout(Panel2);
  buttons->setContentsMargins(8, 6, 8, 6);
  buttons->setSpacing(4);
  for (TBitBtn *b :
       {button_add, button_edit, button_delete, button_save, button_cancel, button_All})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(button_Ok);
  buttons->addWidget(button_close);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(DBGrid, 1);
  layout->addWidget(Panel2);
  // Wide enough for the value column (60 characters) and the four stamp columns.
  resize(900, 440);

  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  Query->SetCachedUpdates(true);
  Query->RequestLive = true;
  Query->ParamCheck = false;
  Query->SetUpdateObject(UpdateSQL1);
  Query->AfterInsert = [this](TDataSet *ds) { QueryAfterInsert(ds); };
  Query->AfterPost = [this](TDataSet *ds) { QueryAfterPost(ds); };
  Query->AfterScroll = [this](TDataSet *ds) { QueryAfterScroll(ds); };
  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  DS->AutoEdit = false;
  DS->SetDataSet(Query);
  DS->SetActiveColor(true);
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };
  DS->Button_Add = button_add;
  DS->Button_Edit = button_edit;
  DS->Button_Delete = button_delete;
  DS->Button_Find = button_All;
  DS->Button_Save = button_save;
  DS->Button_Cancel = button_cancel;
  DS->Button_Close = button_close;
  // The dataset reaches its grid (captions, enabled state) and its data source (colours).
  Query->DBNGride = DBGrid;
  Query->QZDS = DS;
  DBGrid->SetDataSource(DS);
  QZDBEdit1->SetDataSource(DS);

  auto bind = [this](TBitBtn *b, void (TSelectEditForm::*handler)(QObject *)) {
    b->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
  };
  bind(button_close, &TSelectEditForm::button_closeClick);
  bind(button_Ok, &TSelectEditForm::button_OkClick);
  bind(button_add, &TSelectEditForm::button_addClick);
  bind(button_edit, &TSelectEditForm::button_editClick);
  bind(button_delete, &TSelectEditForm::button_deleteClick);
  bind(button_save, &TSelectEditForm::button_saveClick);
  bind(button_cancel, &TSelectEditForm::button_cancelClick);
  bind(button_All, &TSelectEditForm::button_AllClick);
  QZEdit1->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
    QZEdit1KeyDown(sender, key, shift);
  };
  connect(DBGrid, &QAbstractItemView::doubleClicked, this,
          [this] { qz::app::guarded(DBGrid, [this] { DBGridDblClick(DBGrid); }); });
  // Key preview: the window sees every key meant for its controls first.
  qApp->installEventFilter(this);

  DoCreate();
}

TSelectEditForm::~TSelectEditForm() {
  qApp->removeEventFilter(this);
  // Closing must not stop the freeing of the window.
  qz::app::guarded(this, [this] { Query->CloseQuery(); });
}

bool TSelectEditForm::editingOrInserting() const {
  const TDataSetState state = Query->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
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

  QZDBEdit1->SetColor(BrowseColor);
  QZDBEdit1->NormalColor = BrowseColor;
  QZDBEdit1->ColorOnFocus = FocusColor;
  DBGrid->SetColor(BrowseColor);
  DBGrid->ColorOnFocus = BrowseColor;

  Query->DatabaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  Query->LiveWrite = CurrentSqlType != urStandard;
  Query->SqlType = CurrentSqlType;
  ApplyFormImeName(this, CurrentImeName);
}

void TSelectEditForm::SetLookupTable(const QString &fieldName, const QString &caption,
                                     const QString &tableName) {
  // Only the program's own pick lists, by their own value columns, enter the statements.
  const qz::picklist::PickListTable &list =
      qz::picklist::checkedPickListTable(tableName, fieldName);
  const QString &col = list.column;
  const QString &table = tableName;

  LookupField = col;
  LookupCaption = caption;
  LookupTable = table;
  ListSql = QStringLiteral("SELECT *  FROM ") + table + QStringLiteral(" ORDER BY ") + col;

  Query->SetTableName(table);
  Query->SetSQLText(ListSql);
  QZDBEdit1->SetDataField(col);

  FieldsData[0].FieldName = col;
  FieldsData[0].Caption = caption;
  FieldsData[0].Visible = true;
  // The value is the table's key, which holds no empty value: an empty entry is refused with
  // the caption rather than by the failed write.
  FieldsData[0].Required = true;
  DBGrid->SetFieldsData(FieldsData);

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
  unique.SqlText = QStringLiteral("SELECT ") + col + QStringLiteral(" FROM ") + table +
                   QStringLiteral(" WHERE ");
  unique.IsDuplicateCheck = true;
  CheckData.clear();
  CheckData << unique;
  Query->SetCheckData(CheckData);
}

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
  return QStringLiteral("SELECT * FROM ") + LookupTable + QStringLiteral(" WHERE ") +
         FilterFieldName + QStringLiteral(" = ") + QuotedStr(FilterValue) +
         QStringLiteral(" AND ") + like + order;
}

void TSelectEditForm::showEvent(QShowEvent *event) {
  if (!shownOnce_) {
    shownOnce_ = true;
    if (QScreen *screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    TForm::showEvent(event);
    qz::app::guarded(this, [this] { FormShow(); });
    return;
  }
  TForm::showEvent(event);
}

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

  Query->Period = TodayText.mid(0, 4) + TodayText.mid(5, 2);
  Query->UserName = CurrentUserName;
  Query->TodayText = TodayText;
  Query->ColorOnFocus = FocusColor;

  DS->Activate();
  DS->RightAdd = true;
  DS->RightEdit = true;
  DS->RightDelete = true;
  DS->ApplyRights();
  DS->SetEditColor(EditColor);
  DS->SetBrowseColor(BrowseColor);
  DS->SetColorOnFocus(FocusColor);
  DS->ApplyStateToControls();
  QZDBEdit1->SetImeName(CurrentImeName);

  Query->OpenQuery();
  if (Query->FieldCount() > 0) Query->Fields(0)->SetDisplayWidth(60);
}

bool TSelectEditForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focused = focusWidget();
    // Looked at once, on its way into the focused control of this window.
    if (widget->window() == this && (widget == focused || (!focused && widget == this))) {
      int key = static_cast<QKeyEvent *>(event)->key();
      const Qt::KeyboardModifiers shift = static_cast<QKeyEvent *>(event)->modifiers();
      QPointer<TSelectEditForm> self(this);
      qz::app::guarded(this, [&] { FormKeyDown(key, shift); });
      return !self || key == 0;
    }
  }
  return TForm::eventFilter(watched, event);
}

void TSelectEditForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  QAbstractButton *button = nullptr;
  switch (key) {
    case Qt::Key_F5:
      button = button_add;
      break;
    case Qt::Key_F6:
      button = button_edit;
      break;
    case Qt::Key_F7:
      button = button_delete;
      break;
    case Qt::Key_F8:
      button = button_save;
      break;
    case Qt::Key_F9:
      button = button_cancel;
      break;
    case Qt::Key_F3:
      if (!editingOrInserting()) button = button_Ok;
      break;
    case Qt::Key_F12:
      button = button_close;
      break;
    default:
      return;
  }
  // The key presses its button only while the button is enabled. A key that pressed one is
  // used up, also when the button's handler ends with an abort.
  TNotifyEvent *handler = button && button->isEnabled() ? qz::clickHandler(button) : nullptr;
  if (!handler || !*handler) return;
  key = 0;
  qz::pressButton(button, this, false);
}

void TSelectEditForm::button_addClick(QObject *) { Query->AppendRecord(); }

void TSelectEditForm::button_editClick(QObject *) {
  if (!Query->IsEmpty()) Query->EditRecord();
}

void TSelectEditForm::button_deleteClick(QObject *) {
  if (!Query->IsEmpty()) Query->DeleteRecord();
}

void TSelectEditForm::button_saveClick(QObject *) {
  if (editingOrInserting()) {
    Query->FieldByName(LookupField)->SetAsString(QZDBEdit1->Text());
    Query->PostRecord();
  }
  DBGrid->setFocus();
}

void TSelectEditForm::button_cancelClick(QObject *) {
  Query->CancelRecord();
  DBGrid->setFocus();
}

void TSelectEditForm::button_OkClick(QObject *) {
  if (Query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("必须选择一个记录"));
    return;
  }
  SetModalResult(qz::mrOk);
}

void TSelectEditForm::DBGridDblClick(QObject *sender) {
  if (!Query->IsEmpty()) button_OkClick(sender);
}

void TSelectEditForm::button_closeClick(QObject *) { SetModalResult(qz::mrCancel); }

void TSelectEditForm::reopen(const QString &sql) {
  Query->CloseQuery();
  Query->SetSQLText(sql);
  Query->OpenQuery();
}

void TSelectEditForm::button_AllClick(QObject *) { reopen(ListSql); }

void TSelectEditForm::QZEdit1KeyDown(QObject *, int &key, Qt::KeyboardModifiers) {
  if (key != qz::vk::Return) return;
  reopen(SearchSql(QZEdit1->Text()));
  QZEdit1->setFocus();
}

void TSelectEditForm::copyValueToSearchEdit() {
  TField *field = Query->Active() ? Query->FindField(LookupField) : nullptr;
  QZEdit1->SetText(field ? field->AsString() : QString());
}

void TSelectEditForm::QueryAfterScroll(TDataSet *) { copyValueToSearchEdit(); }

void TSelectEditForm::QueryAfterPost(TDataSet *) { copyValueToSearchEdit(); }

void TSelectEditForm::QueryAfterInsert(TDataSet *) {
  if (!FilterFieldName.isEmpty()) Query->FieldByName(FilterFieldName)->SetAsString(FilterValue);
}

void TSelectEditForm::DSStateChange(QObject *) {
  const bool editing = editingOrInserting();
  if (editing) {
    Label1->setText(LookupCaption);
    inputStack_->setCurrentWidget(QZDBEdit1);
    QZDBEdit1->setFocus();
  } else {
    Label1->setText(QStringLiteral("按回车键进行查找"));
    inputStack_->setCurrentWidget(QZEdit1);
  }
  QZDBEdit1->SetReadOnly(!editing);
  button_Ok->setEnabled(button_add->isEnabled());
}

void TSelectEditForm::FormCloseQuery(bool &canClose) {
  if (editingOrInserting()) {
    ShowPromptMessage(QStringLiteral("必须保存或取消新增、修改的数据"));
    canClose = false;
  }
}

void TSelectEditForm::closeEvent(QCloseEvent *event) {
  bool canClose = true;
  qz::app::guarded(this, [&] { FormCloseQuery(canClose); });
  if (!canClose) {
    event->ignore();
    return;
  }
  TForm::closeEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectEditFormUnit.cpp"
