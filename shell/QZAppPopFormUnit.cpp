#include "shell/QZAppPopFormUnit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "library/QZChoiceFun.h"
#include "library/QZFun.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "shell/QZBaseFormUnit.h"

namespace {

bool editingOrInserting(const TDataSet *dataSet) {
  const TDataSetState state = dataSet->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

QFrame *panel(QWidget *parent, const char *name) {
  auto *frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  return frame;
}

}  // namespace

TQZAppPopForm::TQZAppPopForm(QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  setFont(font);
  setFixedSize(598, 360);
  setMinimumWidth(553);

  Panel1 = panel(this, "Panel1");
  Panel3 = panel(Panel1, "Panel3");
  Panel3->setFixedHeight(95);
  Panel1000 = panel(Panel1, "Panel1000");
  DBGrid = new TQZNDBGrid(Panel1000);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  auto *gridLayout = new QVBoxLayout(Panel1000);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->addWidget(DBGrid);
  auto *panel1Layout = new QVBoxLayout(Panel1);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  panel1Layout->setSpacing(0);
  panel1Layout->addWidget(Panel3);
  panel1Layout->addWidget(Panel1000, 1);

  Panel2 = panel(this, "Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto button = [this](const char *name, const char *caption) {
    auto *b = new TBitBtn(QString::fromUtf8(caption), Panel2);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(75, 25);
    return b;
  };
  button_add = button("button_add", "新增[F5]");
  button_edit = button("button_edit", "编辑[F6]");
  button_delete = button("button_delete", "删除[F7]");
  button_find = button("button_find", "查找[F10]");
  button_save = button("button_save", "保存[F8]");
  button_cancel = button("button_cancel", "取消[F9]");
  Button_Print = button("Button_Print", "打印[F11]");
  button_Ok = button("button_Ok", "确定[F3]");
  button_close = button("button_close", "关闭[F12]");
  button_save->setEnabled(false);
  button_cancel->setEnabled(false);
  auto *firstRow = new QHBoxLayout;
  firstRow->setSpacing(4);
  for (TBitBtn *b : {button_add, button_edit, button_delete, button_find, button_save,
                     button_cancel, Button_Print})
    firstRow->addWidget(b);
  auto *secondRow = new QHBoxLayout;
  secondRow->addStretch(1);
  secondRow->addWidget(button_Ok);
  secondRow->addSpacing(12);
  secondRow->addWidget(button_close);
  auto *buttons = new QVBoxLayout(Panel2);
  buttons->setContentsMargins(6, 5, 6, 5);
  buttons->setSpacing(5);
  buttons->addLayout(firstRow);
  buttons->addLayout(secondRow);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1, 1);
  layout->addWidget(Panel2);

  UpdateSQL1 = new TUpdateSQL(this);
  UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
  Query = new TQZQuery(this);
  Query->setObjectName(QStringLiteral("Query"));
  Query->SetCachedUpdates(true);
  Query->AutoRefresh = true;
  Query->SetUpdateObject(UpdateSQL1);
  Query->SqlType = urStandard;
  DS = new TQZDataSource(this);
  DS->setObjectName(QStringLiteral("DS"));
  DS->SetDataSet(Query);
  DS->SetActiveColor(true);
  DS->Button_Add = button_add;
  DS->Button_Edit = button_edit;
  DS->Button_Delete = button_delete;
  DS->Button_Find = button_find;
  DS->Button_Print = Button_Print;
  DS->Button_Save = button_save;
  DS->Button_Cancel = button_cancel;
  DS->Button_Close = button_close;
  Query->DBNGride = DBGrid;
  Query->QZDS = DS;
  DBGrid->SetDataSource(DS);
  QZChild = new TQZChild(this);
  QZChild->setObjectName(QStringLiteral("QZChild"));

  auto bind = [this](TBitBtn *b, void (TQZAppPopForm::*handler)(QObject *)) {
    b->OnClick = [this, handler](QObject *sender) { (this->*handler)(sender); };
  };
  bind(button_add, &TQZAppPopForm::button_addClick);
  bind(button_edit, &TQZAppPopForm::button_editClick);
  bind(button_delete, &TQZAppPopForm::button_deleteClick);
  bind(button_save, &TQZAppPopForm::button_saveClick);
  bind(button_cancel, &TQZAppPopForm::button_cancelClick);
  bind(button_Ok, &TQZAppPopForm::button_OkClick);
  bind(button_close, &TQZAppPopForm::button_closeClick);
  connect(DBGrid, &QAbstractItemView::doubleClicked, this,
          [this] { qz::app::guarded(DBGrid, [this] { DBGridDblClick(DBGrid); }); });
}

TQZAppPopForm::~TQZAppPopForm() {
  if (QZChild) QZChild->DoDestroy();
}

void TQZAppPopForm::FormCreate() {
  Rights.Add = true;
  QZChild->DataBaseName = QString::fromLatin1(qz::db::MainDatabaseName);
  qz::setSessionDateFormats();
  QZChild->Language = LanguageName;
  QZChild->Color = BrowseColor;
  QZChild->LabelColor = LabelColor;
  QZChild->EditColor = EditColor;
  QZChild->ColorOnFocus = FocusColor;
  QZChild->SqlType = CurrentSqlType;
  QZChild->OwnOnShow = [this] { FormShow(); };
  QZChild->OwnOnKeyDown = [this](int &key, Qt::KeyboardModifiers shift) {
    FormKeyDown(key, shift);
  };
  QZChild->OwnOnCloseQuery = [this](bool &canClose) { FormCloseQuery(canClose); };
  QZChild->Attach();
  ApplyFormImeName(this, CurrentImeName);
  if (CurrentSqlType != urSql_Server)
    TodayText = qz::clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

void TQZAppPopForm::FormShow() {
  if (!ProgramGroupName.isEmpty() && !ProgramName.isEmpty())
    QZChild->GetRights(ProgramGroupName, ProgramName, Rights, CurrentUserId);
  button_add->setEnabled(Rights.Add);
  button_edit->setEnabled(Rights.Add);
  button_delete->setEnabled(Rights.Add);
  Button_Print->setEnabled(Rights.Print);

  PrepareQuery(Query);
  ApplyRights();
  DS->ApplyStateToControls();
  if (button_Ok->isEnabled() && !button_Ok->isHidden()) button_Ok->setFocus();
  DBGrid->setFocus();
}

void TQZAppPopForm::PrepareQuery(TQZQuery *query) {
  if (!query) return;
  query->Period = TodayText.mid(0, 4) + TodayText.mid(5, 2);
  query->UserName = CurrentUserName;
  query->TodayText = TodayText;
  query->ColorOnFocus = FocusColor;
  query->SqlType = CurrentSqlType;
}

void TQZAppPopForm::ApplyRights() {
  DS->Activate();
  DS->RightAdd = Rights.Add;
  DS->RightEdit = Rights.Add;
  DS->RightDelete = Rights.Add;
  DS->RightPrint = Rights.Print;
  DS->RightCheck = Rights.Verify;
  button_add->setEnabled(Rights.Add);
  button_edit->setEnabled(Rights.Add);
  button_delete->setEnabled(Rights.Add);
  DS->ApplyRights();
  DS->SetEditColor(EditColor);
  DS->SetBrowseColor(BrowseColor);
  DS->SetColorOnFocus(FocusColor);
}

void TQZAppPopForm::FormKeyDown(int &key, Qt::KeyboardModifiers) {
  PressButton(qz::functionKeyButton(key, {.Add = button_add,
                                          .Edit = button_edit,
                                          .Delete = button_delete,
                                          .Save = button_save,
                                          .Cancel = button_cancel,
                                          .Find = button_find,
                                          .Print = Button_Print,
                                          .Close = button_close,
                                          .Ok = button_Ok}));
}

void TQZAppPopForm::button_addClick(QObject *) {
  if (!Query->Active()) Abort();
  Query->AppendRecord();
}

void TQZAppPopForm::button_editClick(QObject *) {
  if (Query->IsEmpty()) Abort();
  Query->EditRecord();
}

void TQZAppPopForm::button_deleteClick(QObject *) {
  if (Query->IsEmpty()) Abort();
  Query->DeleteRecord();
}

void TQZAppPopForm::button_saveClick(QObject *) {
  // The focused editor is left, and writes its text, before anything is posted.
  Panel2->setFocus();
  if (editingOrInserting(Query)) Query->PostRecord();
}

void TQZAppPopForm::button_cancelClick(QObject *) { Query->CancelRecord(); }

void TQZAppPopForm::button_OkClick(QObject *) {
  if (Query->IsEmpty()) {
    ShowPromptMessage(QStringLiteral("必须选择一个记录"));
    return;
  }
  SetModalResult(qz::mrOk);
}

void TQZAppPopForm::button_closeClick(QObject *) { SetModalResult(qz::mrCancel); }

void TQZAppPopForm::DBGridDblClick(QObject *) {}

void TQZAppPopForm::FormCloseQuery(bool &canClose) {
  if (editingOrInserting(Query)) {
    ShowPromptMessage(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
    canClose = false;
  }
}

void TQZAppPopForm::FormClose(TCloseAction &action) { action = caHide; }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZAppPopFormUnit.cpp"
