#include "records/EditAttachmentFormUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QScreen>

#include "library/ArchiveRecords.h"
#include "library/DataFileStore.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Tag.h"
#include "records/AttachmentWording.h"

namespace {

namespace ar = qz::archiverecords;
namespace df = qz::datafiles;

constexpr int kBoxLeft = 59;
constexpr int kFirstBoxTop = 8;
constexpr int kBoxPitch = 20;
constexpr TColor kTitleColor = 16711680;  // blue

}  // namespace

TEditAttachmentForm::TEditAttachmentForm(bool pictures, QWidget *owner)
    : TQZBasePopEditShowForm(owner), pictures_(pictures) {
  setObjectName(pictures ? QStringLiteral("EditArchivePictureForm")
                         : QStringLiteral("EditArchivesFileForm"));
  setWindowTitle(pictures ? QStringLiteral("档案图片保存窗口")
                          : QStringLiteral("档案电子文档保存窗口"));
  setFixedSize(807, pictures ? 185 : 153);

  auto label = [this](const char *name, const QString &caption) {
    auto *l = new QLabel(caption, Panel1);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  Label1 = label("Label1", pictures ? QStringLiteral("图片名称") : QStringLiteral("文件名称"));
  Label2 = label("Label2", QStringLiteral("备注"));
  Label3 = label("Label3", QStringLiteral("序号"));

  QZDBComboEdit1 = new TQZDBComboEdit(Panel1);
  QZDBComboEdit1->setObjectName(QStringLiteral("QZDBComboEdit1"));
  QZDBComboEdit1->SetGlyphKind(gkEllipsis);
  QZDBComboEdit1->SetButtonWidth(19);
  QZDBComboEdit1->setToolTip(QStringLiteral("电子文件选择"));
  // The title is never typed: the data source keeps the box read-only and shows its button
  // only while the row is being added or edited.
  qz::setTag(QZDBComboEdit1, qz::tags::AlwaysReadOnly);
  qz::setFontColor(QZDBComboEdit1, kTitleColor);
  QZDBComboEdit1->SetDataSource(DS);
  QZDBComboEdit1->SetDataField(TitleColumn());

  QZDBEdit2 = new TQZDBEdit(Panel1);
  QZDBEdit2->setObjectName(QStringLiteral("QZDBEdit2"));
  QZDBEdit2->SetDataSource(DS);
  QZDBEdit2->SetDataField(QStringLiteral("NOTE"));

  QZDBEdit1 = new TQZDBEdit(Panel1);
  QZDBEdit1->setObjectName(QStringLiteral("QZDBEdit1"));
  QZDBEdit1->EditType = etInteger;
  QZDBEdit1->SetDataSource(DS);
  QZDBEdit1->SetDataField(OrderColumn());
  QZDBEdit1->setMaxLength(pictures ? 4 : 5);
  placeBoxes();

  // --- the buttons in two rows; no print and no OK.
  placeButtonsInTwoRows({{Button_add, 213, 6},
                         {button_edit, 289, 6},
                         {button_delete, 365, 6},
                         {button_save, 441, 6},
                         {button_cancel, 517, 6},
                         {button1_first, 213, 36},
                         {button1_prior, 289, 36},
                         {button1_next, 365, 36},
                         {button1_last, 441, 36},
                         {button_close, 517, 36}},
                        76, 27);

  QZDBComboEdit1->OnButtonClick = [this](QObject *sender) { QZDBComboEdit1ButtonClick(sender); };
  Bind(button_edit, &TEditAttachmentForm::button_editClick);
  Bind(button_save, &TEditAttachmentForm::button_saveClick);
}

void TEditAttachmentForm::FormCreate() {
  TQZBasePopEditShowForm::FormCreate();
  QZChild->RestoreTop = 160;
  QZChild->MoveOrder.clear();
  QZChild->MoveOrder << QZDBComboEdit1 << QZDBEdit2 << QZDBEdit1;
}

QString TEditAttachmentForm::IdColumn() const {
  return pictures_ ? QStringLiteral("PICTURE_RECORD_ID") : QStringLiteral("FILE_RECORD_ID");
}

QString TEditAttachmentForm::TitleColumn() const {
  return pictures_ ? QStringLiteral("PICTURE_TITLE_NAME") : QStringLiteral("FILE_TITLE_NAME");
}

QString TEditAttachmentForm::OrderColumn() const {
  return pictures_ ? QStringLiteral("PICTURE_ORDER") : QStringLiteral("FILE_ORDER");
}

void TEditAttachmentForm::placeBoxes() {
  // As high as an edit with a button needs to be in the window's font.
  const int height = qMax(kBoxPitch, QZDBComboEdit1->minimumEditHeight());
  const int pitch = height + 1;
  const struct {
    QLabel *label;
    QWidget *box;
    int width;
  } rows[] = {{Label1, QZDBComboEdit1, 740},
              {Label2, QZDBEdit2, 740},
              {Label3, QZDBEdit1, pictures_ ? 102 : 158}};
  int top = kFirstBoxTop;
  for (const auto &r : rows) {
    r.box->setMinimumHeight(0);
    r.box->setGeometry(kBoxLeft, top, r.width, height);
    r.label->setGeometry(0, top, kBoxLeft - 4, height);
    top += pitch;
  }
}

bool TEditAttachmentForm::editing() const {
  return EditDataSet && qz::db::isEditing(EditDataSet->State());
}

void TEditAttachmentForm::FormShow() {
  // 1.
  TQZBasePopEditShowForm::FormShow();
  placeBoxes();
  // 2. Centred over the main window, near the top.
  QRect over;
  if (QWidget *main = qz::app::mainForm(); main && main != this)
    over = main->frameGeometry();
  else if (QScreen *s = screen())
    over = s->availableGeometry();
  if (over.isValid()) move(over.x() + (over.width() - frameGeometry().width()) / 2, 50);
  // 3. to 5.
  if (StartAdding) Button_addClick(Button_add);
  if (StartEditing) button_editClick(button_edit);
  if (editing()) QZDBComboEdit1->setFocus();
}

void TEditAttachmentForm::button_editClick(QObject *sender) {
  TQZBasePopEditShowForm::button_editClick(sender);
  QZDBComboEdit1->setFocus();
}

void TEditAttachmentForm::button_saveClick(QObject *sender) {
  if (QZDBComboEdit1->text().trimmed().isEmpty()) {
    // The same words in both editors.
    ShowPromptMessage(QStringLiteral("必须选择要保存的电子文档"));
    QZDBComboEdit1->setFocus();
    return;
  }
  TQZBasePopEditShowForm::button_saveClick(sender);
}

void TEditAttachmentForm::QZDBComboEdit1ButtonClick(QObject *) { ChooseFileOfRow(); }

void TEditAttachmentForm::takeFreeRecordId() {
  const ar::AttachmentTable *table = ar::attachmentTable(EditDataSet->TableName());
  TField *id = EditDataSet->FindField(IdColumn());
  if (!table || !id) return;
  const QString wanted = id->AsString();
  const QString free = ar::freeAttachmentId(*table, wanted, wanted);
  if (!free.isEmpty() && free != wanted) id->SetAsString(free);
}

void TEditAttachmentForm::ChooseFileOfRow() {
  if (!editing()) return;
  const qz::attachments::Wording &words = qz::attachments::wordingOf(pictures_);
  TQZQuery *rows = EditDataSet;
  const QString oldTitle = rows->FieldByName(TitleColumn())->AsString();
  // 1.
  const bool replacing = df::hasStoredFile(oldTitle);
  if (replacing && !AskYesNo(words.ReplaceQuestionHead + QLatin1Char('"') + oldTitle +
                             QLatin1Char('"') + words.ReplaceQuestionTail))
    return;
  // 2. The row is written before any file is copied for it.
  if (rows->State() == TDataSetState::dsInsert) {
    takeFreeRecordId();
    rows->BatchMode = true;
    try {
      rows->PostRecord();
    } catch (const EAbort &) {
      rows->BatchMode = false;
    }
    // A row that is not in the table gets no stored file: its id may still change when it is
    // saved, and the file would then belong to no row.
    if (rows->State() == TDataSetState::dsInsert) return;
  }
  // 3.
  if (!editing()) rows->EditRecord();
  // 4.
  const QStringList chosen = qz::attachments::chooseFiles(this, pictures_, false);
  if (chosen.isEmpty()) return;
  const QString path = chosen.first();
  // 5.
  const QString name = QFileInfo(path).fileName();
  if (name.isEmpty()) {
    ShowPromptMessage(words.EditorNoName);
    return;
  }
  // 6.
  if (pictures_ && !qz::attachments::isPictureFileName(name)) {
    ShowPromptMessage(QStringLiteral("图片格式必须是: BMP 、JPG 或 JPEG 格式"));
    return;
  }
  // 7.
  if (!df::makeStoreFolder()) {
    ShowPromptMessage(QStringLiteral("文件夹 ") + QDir::toNativeSeparators(df::storeFolder()) +
                      QStringLiteral(" 建立过程发生错误"));
    return;
  }
  // 8. to 11. A replaced file stays until the new copy is whole; a first file never takes the
  // place of anything already stored under the id.
  if (!editing()) return;
  TField *title = rows->FieldByName(TitleColumn());
  const QString recordId = rows->FieldByName(IdColumn())->AsString();
  title->SetAsString(name);
  if (df::copyIn(path, recordId, replacing ? df::CopyIn::ReplaceOwn : df::CopyIn::NewFile)) {
    // The file is stored: the row must now be saved.
    button_cancel->setEnabled(false);
    return;
  }
  title->SetAsString(oldTitle);
  if (!replacing) {
    rows->NoDeleteConfirm = true;
    try {
      rows->DeleteRecord();
    } catch (const EAbort &) {
      rows->NoDeleteConfirm = false;
    }
  }
  ShowErrorMessage(words.EditorSaveFailed);
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_EditAttachmentFormUnit.cpp"
