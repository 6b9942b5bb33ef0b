#include "records/EditArchivesFormUnit.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "library/ArchiveRecords.h"
#include "library/QZEditUnit.h"
#include "library/QZGlobals.h"
#include "library/QZPanelUnit.h"
#include "library/QZSettingFun.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Tag.h"
#include "shell/MainFormUnit.h"
#include "shell/SelectEditFormUnit.h"

namespace ar = qz::archiverecords;

namespace {

const QString kRootId = QStringLiteral("G001");
const QString kWrongCategory = QStringLiteral("错误的档案类别");
constexpr int kBannerWidth = 777;
constexpr int kTop = 50;

// The display name of a master column, or its default when the definitions gave none.
QString captionOf(const QString &column, const QString &fallback) {
  const int index = MasterCaptionIndex(column);
  const QString caption = index >= 0 ? MasterFieldCaptions[index] : QString();
  return caption.isEmpty() ? fallback : caption;
}

QString numbered(const char *column, int number) {
  return QString::fromLatin1(column) + QString::number(number);
}

}  // namespace

TEditArchivesForm::TEditArchivesForm(QWidget *owner)
    : TQZBasePopEditShowForm(owner), CheckData(&ownCheckData_), InsertData(&ownInsertData_) {
  setObjectName(QStringLiteral("EditArchivesForm"));
  setWindowTitle(QStringLiteral("档案资料录入编辑窗口"));

  // --- the title strip with the category's path
  Panel4 = new QFrame(this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  Panel4->setFixedHeight(32);
  QZPanel1 = new TQZPanel(Panel4);
  QZPanel1->setObjectName(QStringLiteral("QZPanel1"));
  QZPanel1->SetFaceColor(16761414);
  QZPanel1->SetBorderLine(blNone);
  QZPanel1->setGeometry(0, 0, 807, 32);
  Label24 = new QLabel(QZPanel1);
  Label24->setObjectName(QStringLiteral("Label24"));
  QFont banner(QStringLiteral("楷体_GB2312"));
  banner.setPixelSize(14);
  banner.setBold(true);
  Label24->setFont(banner);
  // Tagged, so that the companion leaves the banner's own font alone.
  qz::setTag(Label24, 10);
  QPalette red = Label24->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label24->setPalette(red);
  Label24->setAttribute(Qt::WA_TranslucentBackground);
  Label24->setAlignment(Qt::AlignCenter);
  Label24->setGeometry((807 - kBannerWidth) / 2, 0, kBannerWidth, 32);
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, Panel4);

  // --- the field panel
  Panel1->setFixedSize(807, 144);
  Slots = createFieldSlotControls(Panel1, DS, QString());
  QZDBEdit41 = Slots.Id;
  layout_ = std::make_unique<TFieldSlotLayout>(Slots);
  for (int n = 1; n <= 4; ++n) {
    TQZDBComboEdit *date = Slots.Dates[n - 1];
    date->OnButtonClick = [this, n](QObject *) { DateFieldButtonClick(n); };
    date->OnSelect = [this, n](bool &stay) { DateFieldSelect(n, stay); };
  }
  for (int n = 1; n <= 12; ++n) {
    TQZDBComboEdit *lookup = Slots.Lookups[n - 1];
    lookup->OnButtonClick = [this, n](QObject *) { TextFieldButtonClick(n); };
    lookup->OnSelect = [this, n](bool &stay) { TextFieldSelect(n, stay); };
  }

  // --- the buttons
  Button_Type = new TBitBtn(QStringLiteral("档案类别选择"), Panel2);
  Button_Type->setObjectName(QStringLiteral("Button_Type"));
  Button_Copy = new TBitBtn(QStringLiteral("档案资料复制"), Panel2);
  Button_Copy->setObjectName(QStringLiteral("Button_Copy"));
  button_Ok->setText(QStringLiteral("审核[F3]"));
  placeButtons();
  setFixedSize(807, 248);

  // The check button of the editor is its hidden OK: it follows the browse state and the
  // verify right.
  DS->Button_Check = button_Ok;
  DS->OnStateChange = [this](QObject *sender) { DSStateChange(sender); };
  Bind(Button_Type, &TEditArchivesForm::Button_TypeClick);
  Bind(Button_Copy, &TEditArchivesForm::Button_CopyClick);
}

TEditArchivesForm::~TEditArchivesForm() = default;

void TEditArchivesForm::placeButtons() {
  delete Panel2->layout();
  Panel2->setFixedHeight(72);
  Button_Type->setGeometry(297, 9, 107, 25);
  Button_Copy->setGeometry(404, 9, 107, 25);
  const QList<TBitBtn *> row = {Button_add,    button_edit,   button_delete, button_save,
                                button_cancel, button1_first, button1_prior, button1_next,
                                button1_last,  button_close};
  int left = 24;
  for (TBitBtn *b : row) {
    b->setMinimumSize(0, 0);
    b->setGeometry(left, 36, 76, 25);
    left += 76;
  }
  Button_Print->hide();
  button_Ok->hide();
  // Enter and Tab go from the fields to the buttons in the order they stand.
  QWidget::setTabOrder(Button_Type, Button_Copy);
  QWidget *previous = Button_Copy;
  for (TBitBtn *b : row) {
    QWidget::setTabOrder(previous, b);
    previous = b;
  }
}

void TEditArchivesForm::FormCreate() {
  TQZBasePopEditShowForm::FormCreate();
  QZChild->RestoreTop = 160;
}

bool TEditArchivesForm::editingOrInserting() const {
  if (!EditDataSet) return false;
  const TDataSetState state = EditDataSet->State();
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

QString TEditArchivesForm::rowTypeId() const {
  if (!EditDataSet || !EditDataSet->Active() || EditDataSet->IsEmpty()) return QString();
  return EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString();
}

void TEditArchivesForm::ShowTypePath(const QString &typeId) {
  Label24->setText(typeId.isEmpty() ? QString() : GetArchiveTypePath(typeId));
  Label24->setGeometry((QZPanel1->width() - kBannerWidth) / 2, 0, kBannerWidth, QZPanel1->height());
}

// --- show -------------------------------------------------------------------------------------

void TEditArchivesForm::FormShow() {
  // 1. Rights, buttons, DS on the browser's query.
  TQZBasePopEditShowForm::FormShow();
  // 2. Over the main window, at top 50.
  const QWidget *main = qz::app::mainForm();
  const QRect area = main && main != this ? main->frameGeometry()
                     : screen()           ? screen()->availableGeometry()
                                          : QRect(0, 0, width(), height());
  move(area.x() + (area.width() - frameGeometry().width()) / 2, kTop);
  // 3.
  BuildFieldLayout();
  QWidget *lastField = nullptr;
  for (QWidget *w : layout_->TabChain()) lastField = w;
  if (lastField) QWidget::setTabOrder(lastField, Button_Type);
  // 4.
  const QString typeId = rowTypeId();
  ShowTypePath(typeId.isEmpty() ? CurrentTypeId : typeId);
  // 5.
  if (StartAdding)
    Button_addClick(this);
  else if (StartEditing)
    button_editClick(this);
  // 6.
  DSStateChange(DS);
  // 7.
  if (editingOrInserting()) QZDBEdit41->setFocus();
}

void TEditArchivesForm::FormKeyDown(int &key, Qt::KeyboardModifiers shift) {
  TQZBasePopEditShowForm::FormKeyDown(key, shift);
  // The hidden check button still answers F3, while it is enabled.
  if (key == Qt::Key_F3 && button_Ok->isHidden()) PressButton(button_Ok, false);
}

void TEditArchivesForm::DSStateChange(QObject *) {
  Button_Type->setEnabled(editingOrInserting());
  Button_Copy->setEnabled(Button_add->isEnabled());
}

// --- the archive number's scope ---------------------------------------------------------------

void TEditArchivesForm::SetCheckScope(const QString &scope) {
  if (CheckData->size() < 3) return;
  for (int i = 1; i < CheckData->size() - 1; ++i) (*CheckData)[i].Condition = scope;
}

bool TEditArchivesForm::SetNumberScope(const QString &typeId) {
  // Without a rule nothing is scoped.
  if (ArchiveNumberingMode == 3) return true;
  const std::optional<ar::ArchiveNumberScope> scope =
      ar::archiveNumberScope(ArchiveNumberingMode, typeId);
  if (!scope) {
    ShowPromptMessage(kWrongCategory);
    return false;
  }
  if (!CheckData->isEmpty()) (*CheckData)[0].Condition = scope->CheckScope;
  if (AutoArchiveId && InsertData->size() > 3) (*InsertData)[3].Condition = scope->InsertScope;
  SetCheckScope(scope->CheckScope);
  return true;
}

// --- add, edit, save --------------------------------------------------------------------------

void TEditArchivesForm::Button_addClick(QObject *sender) {
  // 1. An archive needs a category: with the root selected the chooser asks for one.
  if (CurrentTypeId == kRootId) {
    if (!TypeChooser) {
      ShowPromptMessage(QStringLiteral("必须选择一个档案类别"));
      return;
    }
    ForceForegroundFocus(TypeChooser);
    if (qz::execDialog(*TypeChooser) != qz::mrOk) {
      ShowPromptMessage(QStringLiteral("必须选择一个档案类别"));
      return;
    }
    CurrentTypeId = TypeChooser->SelectedTypeId;
    CurrentTypeName = TypeChooser->SelectedTypeName;
    ShowTypePath(CurrentTypeId);
  }
  // 2.
  if (!SetNumberScope(CurrentTypeId)) return;
  // 3.
  TQZBasePopEditShowForm::Button_addClick(sender);
  // 4.
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->SetAsString(CurrentTypeId);
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_NAME"))->SetAsString(CurrentTypeName);
  // 5. A clashing automatic number is drawn anew when the row is saved.
  if (!CheckData->isEmpty()) {
    (*CheckData)[0].Control = QZDBEdit41;
    if (AutoArchiveId) (*CheckData)[0].KeepNumber = false;
  }
  // 6.
  QZDBEdit41->setFocus();
}

void TEditArchivesForm::button_editClick(QObject *sender) {
  TQZBasePopEditShowForm::button_editClick(sender);
  if (!SetNumberScope(rowTypeId())) return;
  // An archive keeps its number: a clash is refused.
  if (!CheckData->isEmpty()) (*CheckData)[0].KeepNumber = true;
  QZDBEdit41->setFocus();
}

void TEditArchivesForm::button_deleteClick(QObject *sender) {
  if (!EditDataSet || !EditDataSet->Active()) Abort();
  if (EditDataSet->IsEmpty()) return;
  // The browser's cascade: the archive goes with everything it owns, or stays whole.
  if (DeleteArchive)
    DeleteArchive();
  else
    TQZBasePopEditShowForm::button_deleteClick(sender);
}

void TEditArchivesForm::button_saveClick(QObject *sender) {
  struct Required {
    QWidget *control;
    QString column;
    QString fallback;
  };
  const Required required[] = {
      {QZDBEdit41, QStringLiteral("ARCHIVE_ID"), QStringLiteral("档案编号")},
      {Slots.Name, QStringLiteral("ARCHIVE_NAME"), QStringLiteral("档案名称")}};
  for (const Required &r : required) {
    if (!static_cast<TQZDBEdit *>(r.control)->text().trimmed().isEmpty()) continue;
    ShowPromptMessage(QStringLiteral("必须输入") + captionOf(r.column, r.fallback));
    if (r.control->isVisible() && r.control->isEnabled()) r.control->setFocus();
    return;
  }
  TQZBasePopEditShowForm::button_saveClick(sender);
}

// --- the category, the copy -------------------------------------------------------------------

void TEditArchivesForm::Button_TypeClick(QObject *) {
  if (!editingOrInserting() || !TypeChooser) return;
  ForceForegroundFocus(TypeChooser);
  if (qz::execDialog(*TypeChooser) != qz::mrOk) return;
  const QString typeId = TypeChooser->SelectedTypeId;
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->SetAsString(typeId);
  EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_NAME"))
      ->SetAsString(TypeChooser->SelectedTypeName);
  CurrentTypeId = typeId;
  CurrentTypeName = TypeChooser->SelectedTypeName;
  if (!SetNumberScope(typeId)) return;
  ShowTypePath(typeId);
}

void TEditArchivesForm::Button_CopyClick(QObject *) {
  if (!EditDataSet || !EditDataSet->Active() || EditDataSet->IsEmpty() || editingOrInserting())
    return;
  // 1. The source row as it stands.
  const QList<TField *> fields = EditDataSet->FieldList();
  QStringList texts;
  for (TField *f : fields) texts << f->AsString();
  const QString typeId = EditDataSet->FieldByName(QStringLiteral("ARCHIVE_TYPE_ID"))->AsString();
  // The copy is numbered and checked within its own category, as an add is, not within the
  // scope an earlier add, edit or category change left.
  if (!SetNumberScope(typeId)) return;
  if (!CheckData->isEmpty()) {
    (*CheckData)[0].Control = QZDBEdit41;
    if (AutoArchiveId) (*CheckData)[0].KeepNumber = false;
  }
  // 2. A new record id, the creation stamps of this append and, when automatic, a new number.
  RefreshToday();
  EditDataSet->AppendRecord();
  IsAdding = true;
  // 3. Everything else from the source; the copy was never edited.
  static const QStringList own = {QStringLiteral("ARCHIVE_RECORD_ID"),
                                  QStringLiteral("CREATE_NAME"), QStringLiteral("CREATE_DATE"),
                                  QStringLiteral("EDIT_NAME"), QStringLiteral("EDIT_DATE")};
  for (int i = 0; i < fields.size(); ++i) {
    TField *f = fields[i];
    if (f->FieldKind == TFieldKind::fkLookup || own.contains(f->FieldName())) continue;
    if (f->FieldName() == QLatin1String("ARCHIVE_ID") && AutoArchiveId) continue;
    f->SetAsString(texts[i]);
  }
  ShowTypePath(typeId);
  QZDBEdit41->setFocus();
}

// --- moving -----------------------------------------------------------------------------------

void TEditArchivesForm::button1_firstClick(QObject *sender) {
  TQZBasePopEditShowForm::button1_firstClick(sender);
  ShowTypePath(rowTypeId());
}

void TEditArchivesForm::button1_priorClick(QObject *sender) {
  TQZBasePopEditShowForm::button1_priorClick(sender);
  ShowTypePath(rowTypeId());
}

void TEditArchivesForm::button1_nextClick(QObject *sender) {
  TQZBasePopEditShowForm::button1_nextClick(sender);
  ShowTypePath(rowTypeId());
}

void TEditArchivesForm::button1_lastClick(QObject *sender) {
  TQZBasePopEditShowForm::button1_lastClick(sender);
  ShowTypePath(rowTypeId());
}

// --- the pickers ------------------------------------------------------------------------------

void TEditArchivesForm::DateFieldButtonClick(int number) {
  if (!editingOrInserting()) return;
  const QString chosen = SelectDate(Slots.Dates[number - 1]->text(), TodayText);
  if (!chosen.isEmpty())
    EditDataSet->FieldByName(numbered("DATE_FIELD", number))->SetAsString(chosen);
}

void TEditArchivesForm::DateFieldSelect(int number, bool &stay) {
  // A filled control, or one that cannot be written, lets the focus move on.
  if (!editingOrInserting() || !Slots.Dates[number - 1]->text().trimmed().isEmpty()) return;
  const QString chosen = SelectDate(QString(), TodayText);
  if (chosen.isEmpty()) {
    stay = true;
    return;
  }
  EditDataSet->FieldByName(numbered("DATE_FIELD", number))->SetAsString(chosen);
}

bool TEditArchivesForm::PickTextFieldValue(int number) {
  if (!editingOrInserting()) return false;
  const QString column = numbered("TEXT_FIELD", number);
  auto picker = std::make_unique<TSelectEditForm>();
  picker->SetLookupTable(column, captionOf(column, QString()),
                         QStringLiteral("QZ_") + column + QStringLiteral("_TABLE"));
  picker->Query->OpenQuery();
  ForceForegroundFocus(picker.get());
  if (picker->ShowModal() != qz::mrOk) return true;
  EditDataSet->FieldByName(column)->SetAsString(picker->Query->FieldByName(column)->AsString());
  return false;
}

void TEditArchivesForm::TextFieldButtonClick(int number) { PickTextFieldValue(number); }

void TEditArchivesForm::TextFieldSelect(int number, bool &stay) {
  stay = PickTextFieldValue(number);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_EditArchivesFormUnit.cpp"
