#include "reports/SavePrintTableEditFormUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "library/QZChoiceFun.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "reports/TemplateCatalogue.h"

namespace {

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
    : TForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("SavePrintTableEditForm"));
  setWindowTitle(QStringLiteral("报表模板资料录入编辑窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Label1 = new QLabel(QStringLiteral("报表模板标题"), Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  QZDBEdit1 = new TQZDBEdit(Panel1);
  QZDBEdit1->setObjectName(QStringLiteral("QZDBEdit1"));
  QZDBEdit1->SetMaxLength(80);
  auto *top = new QHBoxLayout(Panel1);
  top->setContentsMargins(10, 6, 10, 6);
  top->setSpacing(8);
  top->addWidget(Label1);
  top->addWidget(QZDBEdit1, 1);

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
    b->setAutoDefault(false);
    return b;
  };
  button_add = button("button_add", "增加[F5]");
  button_edit = button("button_edit", "编辑[F6]");
  button_delete = button("button_delete", "删除[F7]");
  button_save = button("button_save", "保存[F8]");
  button_cancel = button("button_cancel", "取消[F9]");
  button_All = button("button_All", "全部数据");
  button_Ok = button("button_Ok", "确定[F3]");
  button_close = button("button_close", "关闭[F12]");
  for (TBitBtn *b : {button_add, button_All}) {
    b->setEnabled(false);
    b->hide();
  }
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
  resize(640, 420);

  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  qz::report::prepareCatalogueQuery(
      *Query, *UpdateSQL1,
      QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = :PRINT_INDEX "
                     "AND PRINT_TYPE = :PRINT_TYPE"),
      CheckData, InsertData);
  Query->BeforeDelete = [this](TDataSet *ds) { QueryBeforeDelete(ds); };
  FieldsData = {column("PRINT_NAME", QStringLiteral("报表名称"), true, true),
                column("PRINT_INDEX", QStringLiteral("PRINT_INDEX"), true, false),
                column("PRINT_ID", QStringLiteral("序号"), true, false),
                column("EDIT_NAME", QStringLiteral("编辑人员"), false, true),
                column("EDIT_DATE", QStringLiteral("编辑日期"), false, true),
                column("PRINT_TYPE", QStringLiteral("PRINT_TYPE"), true, false)};
  Query->SetFieldsData(FieldsData);

  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  DS->AutoEdit = false;
  DS->SetDataSet(Query);
  DS->SetActiveColor(true);
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };
  DS->Button_Edit = button_edit;
  DS->Button_Delete = button_delete;
  DS->Button_Save = button_save;
  DS->Button_Cancel = button_cancel;
  DS->Button_Close = button_close;
  Query->DBNGride = DBGrid;
  Query->QZDS = DS;
  DBGrid->SetDataSource(DS);
  DBGrid->SetFieldsData(FieldsData);
  QZDBEdit1->SetDataSource(DS);
  QZDBEdit1->SetDataField(QStringLiteral("PRINT_NAME"));

  auto bind = [this](TBitBtn *b, void (TSavePrintTableEditForm::*handler)(QObject *)) {
    b->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
  };
  bind(button_edit, &TSavePrintTableEditForm::button_editClick);
  bind(button_delete, &TSavePrintTableEditForm::button_deleteClick);
  bind(button_save, &TSavePrintTableEditForm::button_saveClick);
  bind(button_cancel, &TSavePrintTableEditForm::button_cancelClick);
  bind(button_Ok, &TSavePrintTableEditForm::button_OkClick);
  bind(button_close, &TSavePrintTableEditForm::button_closeClick);
  connect(DBGrid, &QAbstractItemView::doubleClicked, this,
          [this] { qz::app::guarded(DBGrid, [this] { DBGridDblClick(DBGrid); }); });
  // Key preview: the window sees every key meant for its controls first.
  qApp->installEventFilter(this);
}

TSavePrintTableEditForm::~TSavePrintTableEditForm() {
  qApp->removeEventFilter(this);
  qz::app::guarded(this, [this] { Query->CloseQuery(); });
}

bool TSavePrintTableEditForm::editingOrInserting() const {
  const TDataSetState state = Query->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

void TSavePrintTableEditForm::showEvent(QShowEvent *event) {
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

void TSavePrintTableEditForm::PrepareQuery() {
  Query->Period = TodayText.mid(0, 4) + TodayText.mid(5, 2);
  Query->UserName = UserName;
  Query->TodayText = TodayText;
  Query->ColorOnFocus = FocusColor;
}

void TSavePrintTableEditForm::PrepareDataSource() {
  DS->Activate();
  // Whatever the user's rights: the titles of one's own templates may be changed.
  DS->RightAdd = false;
  DS->RightEdit = true;
  DS->RightDelete = true;
  DS->ApplyRights();
  DS->SetEditColor(EditColor);
  DS->SetBrowseColor(BrowseColor);
  DS->SetColorOnFocus(FocusColor);
}

void TSavePrintTableEditForm::FormShow() {
  QZDBEdit1->SetColor(BrowseColor);
  QZDBEdit1->NormalColor = BrowseColor;
  QZDBEdit1->ColorOnFocus = FocusColor;
  DBGrid->SetColor(BrowseColor);
  Query->DatabaseName = DatabaseName;
  Query->SqlType = SqlType;
  ApplyFormImeName(this, ImeName);
  PrepareQuery();
  PrepareDataSource();
  DS->ApplyStateToControls();
  QZDBEdit1->SetImeName(ImeName);
  Query->ParamByName(QStringLiteral("PRINT_INDEX")).SetAsString(PrintIndex);
  Query->ParamByName(QStringLiteral("PRINT_TYPE"))
      .SetAsString(qz::report::catalogueType(PrintType));
  Query->OpenQuery();
  DBGrid->setFocus();
}

bool TSavePrintTableEditForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto *widget = static_cast<QWidget *>(watched);
    QWidget *focused = focusWidget();
    // Looked at once, on its way into the focused control of this window.
    if (widget->window() == this && (widget == focused || (!focused && widget == this))) {
      int key = static_cast<QKeyEvent *>(event)->key();
      const Qt::KeyboardModifiers shift = static_cast<QKeyEvent *>(event)->modifiers();
      QPointer<TSavePrintTableEditForm> self(this);
      qz::app::guarded(this, [&] { FormKeyDown(key, shift); });
      return !self || key == 0;
    }
  }
  return TForm::eventFilter(watched, event);
}

void TSavePrintTableEditForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  QAbstractButton *button = nullptr;
  switch (key) {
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
      button = button_Ok;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!editingOrInserting()) button = button_Ok;
      break;
    case Qt::Key_F12:
      button = button_close;
      break;
    default:
      return;
  }
  // A key presses its button only while the button is enabled; one that pressed it is used up.
  TNotifyEvent *handler = button && button->isEnabled() ? qz::clickHandler(button) : nullptr;
  if (!handler || !*handler) return;
  key = 0;
  qz::pressButton(button, this, false);
}

void TSavePrintTableEditForm::button_editClick(QObject *) {
  if (Query->IsEmpty()) return;
  Query->EditRecord();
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
    deleted = ExecSql(DatabaseName, qz::report::templateRowDelete(TemplateDataTable, id));
  } catch (const EDatabaseError &) {
    deleted = false;
  }
  if (!deleted) {
    ShowPromptMessage(QStringLiteral("报表模板删除过程发生错误"));
    Abort();
  }
}

void TSavePrintTableEditForm::button_deleteClick(QObject *) {
  if (Query->IsEmpty()) return;
  const QString id = Query->FieldByName(QStringLiteral("PRINT_ID"))->AsString();
  // The catalogue row and its blob row go together or not at all.
  qz::ScopedTransaction transaction(DatabaseName);
  Query->DeleteRecord();
  if (!Query->LastPostOk) return;
  transaction.commit();
  if (!TemplateFolder.isEmpty()) QFile::remove(qz::report::templateFilePath(TemplateFolder, id));
}

void TSavePrintTableEditForm::button_saveClick(QObject *) {
  if (editingOrInserting()) {
    Query->FieldByName(QStringLiteral("PRINT_NAME"))->SetAsString(QZDBEdit1->Text());
    Query->PostRecord();
  }
  DBGrid->setFocus();
}

void TSavePrintTableEditForm::button_cancelClick(QObject *) {
  Query->CancelRecord();
  DBGrid->setFocus();
}

void TSavePrintTableEditForm::button_OkClick(QObject *) {
  if (!Query->Active() || Query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("必须选择一个记录"));
    return;
  }
  SetModalResult(qz::mrOk);
}

void TSavePrintTableEditForm::DBGridDblClick(QObject *sender) {
  if (Query->Active() && !Query->IsEmpty()) button_OkClick(sender);
}

void TSavePrintTableEditForm::button_closeClick(QObject *) { SetModalResult(qz::mrCancel); }

void TSavePrintTableEditForm::DSStateChange(QObject *) {
  const bool editing = editingOrInserting();
  QZDBEdit1->SetReadOnly(!editing);
  if (editing) QZDBEdit1->setFocus();
  // A row is taken only while it is browsed.
  button_Ok->setEnabled(!editing);
}

void TSavePrintTableEditForm::FormCloseQuery(bool &canClose) {
  if (editingOrInserting()) {
    ShowPromptMessage(QStringLiteral("必须保存或取消新增、修改的数据"));
    canClose = false;
  }
}

void TSavePrintTableEditForm::closeEvent(QCloseEvent *event) {
  bool canClose = true;
  qz::app::guarded(this, [&] { FormCloseQuery(canClose); });
  if (!canClose) {
    event->ignore();
    return;
  }
  TForm::closeEvent(event);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SavePrintTableEditFormUnit.cpp"
