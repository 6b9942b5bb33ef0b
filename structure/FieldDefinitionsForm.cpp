/*
 * Builds the layout window once, fills it from the definition rows and lets a position button
 * change one row at a time. The constructor creates every button and box at its start place; the
 * first show admits administrators and loads the rows, which pass one by one through the placers.
 * The layout functions of qz::fieldslots decide where a box goes, and applyPlacement() carries the
 * decision out on the widgets. An edit takes the same path for its single position, so loading and
 * editing draw alike. DefinitionsExist links the two: it tells an edit whether there are rows to
 * read.
 */
#include "structure/FieldDefinitionsForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QMetaObject>
#include <QShowEvent>
#include <algorithm>
#include <memory>

#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Messages.h"
#include "structure/FieldDefinitionEditorForm.h"
#include "structure/StructureWindows.h"

namespace fs = qz::fieldslots;
using namespace qz::fielddefinitions;

namespace {

// Dynamic property holding a box's rank in the tab chain. It is written when a box gets a cell and
// read back by orderTabs(); a box that never received one would read as 0.
const char *const kTabOrder = "TabOrder";
const QString kAdministratorsOnly = QStringLiteral("只有系统管理员才能设置");

void setTabOrderOf(QWidget *box, int order) { box->setProperty(kTabOrder, order); }

}  // namespace

// Only a reference to the level is kept, so the object passed in must outlive the window. The
// boxes must all exist before orderTabs() runs at the end, because it looks up each one.
TFieldDefinitionsForm::TFieldDefinitionsForm(const DefinitionLevel &level, QWidget *owner)
    : TForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowCloseButtonHint),
      level_(level) {
  setWindowTitle(QStringLiteral("字段设置窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));
  setFixedSize(809, 210);

  Panel3 = new QWidget(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setGeometry(0, 0, 809, fs::LayoutHeight);

  // Buttons are appended in position order, which is what lets SpeedButton() find position p at
  // index p - 1. Each click handler captures its own copy of p.
  for (int p = 1; p <= fs::PositionCount; ++p) {
    auto *button = new TToolButton(Undefined, Panel3);
    button->setObjectName(QStringLiteral("SpeedButton") + QString::number(p));
    button->setGeometry(fs::buttonGeometry(p));
    button->OnClick = [this, p](QObject *) { EditSlotDefinition(p); };
    SpeedButtons.append(button);
  }

  auto makeEdit = [this](const fs::SlotBox &slotBox) {
    auto *box = new TQZDBEdit(Panel3);
    box->setObjectName(fs::boxName(slotBox));
    box->SetReadOnly(true);
    box->SetColor(qz::colors::clWindow);
    box->NormalColor = qz::colors::clWindow;
    // For the id, the name and the note this is already the final cell. The other boxes start
    // below the grid and stay there until a definition row brings them in.
    box->setGeometry(fs::startGeometry(slotBox));
    return box;
  };
  auto makeCombo = [this](const fs::SlotBox &slotBox, TGlyphKind glyph) {
    auto *box = new TQZDBComboEdit(Panel3);
    box->setObjectName(fs::boxName(slotBox));
    box->SetReadOnly(true);
    box->SetGlyphKind(glyph);
    box->SetButtonWidth(19);
    // The button stays in sight, disabled: it shows the kind of box.
    box->SetButtonVisible(false);
    box->SetButtonEnabled(false);
    box->SetColor(qz::colors::clWindow);
    box->NormalColor = qz::colors::clWindow;
    // The boxes show no text: they keep the 20 pixels of their cell.
    box->setMinimumHeight(0);
    box->setGeometry(fs::startGeometry(slotBox));
    return box;
  };
  QZDBEdit_ARCHIVE_ID = makeEdit({fs::BoxKind::Id, 0});
  QZDBEdit_ARCHIVE_NAME = makeEdit({fs::BoxKind::Name, 0});
  QZDBEdit_TEXT_NOTE = makeEdit({fs::BoxKind::Note, 0});
  setTabOrderOf(QZDBEdit_ARCHIVE_ID, 1);
  setTabOrderOf(QZDBEdit_ARCHIVE_NAME, 2);
  setTabOrderOf(QZDBEdit_TEXT_NOTE, fs::NoteTabOrder);
  // Here and in the loops below, number n lands at index n - 1, the mapping Box() relies on; the
  // creation order must not change.
  for (int n = 1; n <= 4; ++n)
    QZDBComboEdit_DATE_FIELD.append(makeCombo({fs::BoxKind::DateCombo, n}, gkEllipsis));
  for (int n = 1; n <= 12; ++n)
    QZDBComboEdit_TEXT_FIELD.append(makeCombo({fs::BoxKind::TextCombo, n}, gkDropDown));
  for (int n = 1; n <= 12; ++n) QZDBEdit_TEXT_FIELD.append(makeEdit({fs::BoxKind::TextPlain, n}));
  for (int n = 1; n <= 6; ++n) {
    TQZDBEdit *box = makeEdit({fs::BoxKind::Number, n});
    box->EditType = etFloat;
    box->SetMaxLength(12);
    QZDBEdit_NUMBER_FIELD.append(box);
  }

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // The strip starts where the grid ends: 140 for the grid plus 70 here gives the window's fixed
  // height of 210.
  Panel1->setGeometry(0, fs::LayoutHeight, 809, 70);
  Label10 = new QLabel(QStringLiteral("备注字段、字符字段11 和字符字段12 "
                                      "可以输入160英文字符,其他字符字段可以输入50个英文字符"),
                       Panel1);
  Label10->setObjectName(QStringLiteral("Label10"));
  QPalette red = Label10->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label10->setPalette(red);
  Label10->move(147, 8);
  Label10->adjustSize();
  Button_Close = new TBitBtn(QStringLiteral("关闭"), Panel1);
  Button_Close->setObjectName(QStringLiteral("Button_Close"));
  Button_Close->setGeometry(367, 31, 75, 25);
  Button_Close->OnClick = [this](QObject *sender) { Button_CloseClick(sender); };
  // Buttons in this list close the tab chain. One appended after this constructor joins the chain
  // only at the next orderTabs() call.
  bottomButtons_ << Button_Close;

  orderTabs();
}

// Gives nullptr outside the range, so a placement whose CaptionButton is 0 simply captions
// nothing.
TToolButton *TFieldDefinitionsForm::SpeedButton(int position) const {
  return position >= 1 && position <= SpeedButtons.size() ? SpeedButtons[position - 1] : nullptr;
}

// Drop-down text 7, for example, is found at index 6. A number outside its list yields nullptr,
// since QList::value() returns a default value there; the id, the name and the note ignore the
// number.
QWidget *TFieldDefinitionsForm::Box(const fs::SlotBox &box) const {
  const int i = box.Number - 1;
  switch (box.Kind) {
    case fs::BoxKind::Id:
      return QZDBEdit_ARCHIVE_ID;
    case fs::BoxKind::Name:
      return QZDBEdit_ARCHIVE_NAME;
    case fs::BoxKind::Note:
      return QZDBEdit_TEXT_NOTE;
    case fs::BoxKind::DateCombo:
      return QZDBComboEdit_DATE_FIELD.value(i);
    case fs::BoxKind::TextCombo:
      return QZDBComboEdit_TEXT_FIELD.value(i);
    case fs::BoxKind::TextPlain:
      return QZDBEdit_TEXT_FIELD.value(i);
    case fs::BoxKind::Number:
      return QZDBEdit_NUMBER_FIELD.value(i);
  }
  return nullptr;
}

void TFieldDefinitionsForm::showEvent(QShowEvent *event) {
  TForm::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored. Together with shown_ this limits the check and the loading to the first real show,
  // so later ones do not redo the layout.
  if (event->spontaneous() || shown_) return;
  shown_ = true;
  qz::centreOnScreen(this);
  FormShow();
}

void TFieldDefinitionsForm::FormShow() {
  // Whoever opened the window, only an administrator arranges the fields.
  if (!IsSystemAdmin) {
    ShowPromptMessage(kAdministratorsOnly);
    // This still runs inside the show event. Queuing the call lets the showing finish first, and
    // the window is then cancelled from the event loop; no rows are loaded in that case.
    QMetaObject::invokeMethod(
        this, [this] { SetModalResult(qz::mrCancel); }, Qt::QueuedConnection);
    return;
  }
  LoadFieldDefinitions();
}

void TFieldDefinitionsForm::LoadFieldDefinitions() {
  TDataSet *query = DefinitionsQuery;
  // A missing query, a closed one and an empty one all end as a count of 0 or less, and lead to
  // the default captions. No box is moved then, and an edit starts from the presets instead of
  // reading the table.
  const int count = query && query->Active() ? query->RecordCount() : 0;
  if (count <= 0) {
    DefinitionsExist = false;
    const QList<QPair<int, QString>> captions = {{1, QStringLiteral("档案编号")},
                                                 {2, QStringLiteral("档案名称")},
                                                 {5, QStringLiteral("档案日期")},
                                                 {6, QStringLiteral("存放位置")},
                                                 {7, QStringLiteral("保密等级")},
                                                 {8, Undefined},
                                                 {9, Undefined},
                                                 {10, Undefined},
                                                 {11, Undefined},
                                                 {21, QStringLiteral("备注")}};
    for (const auto &[position, caption] : captions) SpeedButton(position)->setText(caption);
    return;
  }
  DefinitionsExist = true;
  // The query belongs to the caller and its cursor may stand anywhere, so the pass starts by
  // rewinding it.
  query->First();
  auto text = [query](const char *name) {
    return query->FieldByName(QLatin1String(name))->AsString();
  };
  for (int i = 0; i < count; ++i) {
    const QString column = text("FIELD_NAME");
    const QString caption = text("FIELD_DISPLAY_NAME");
    // These three captions go by column name with the level's prefix, "DETAIL_ARCHIVE_ID" on the
    // item level, and not by the row's order value.
    if (column == level_.Prefix + QStringLiteral("ARCHIVE_ID")) SpeedButton(1)->setText(caption);
    if (column == level_.Prefix + QStringLiteral("ARCHIVE_NAME")) SpeedButton(2)->setText(caption);
    if (column == level_.Prefix + QStringLiteral("TEXT_NOTE")) SpeedButton(21)->setText(caption);
    // Every row is offered to the placers, and the returned box is not needed: a row that none of
    // them recognises leaves the layout as it is.
    PlaceSlot(column, text("FIELD_FIND_TYPE"), MoneyTextToFloat(text("FIELD_ORDER")), caption);
    query->Next();
  }
}

// The returned box also serves as the sign that the placer recognised the column. It is returned
// even when the placement moves nothing, so PlaceSlot() stops there and asks no further placer.
QWidget *TFieldDefinitionsForm::applyPlacement(const std::optional<fs::SlotPlacement> &placement,
                                               const QString &caption) {
  if (!placement) return nullptr;
  if (placement->TwinOutOfView) {
    // When text slot 7 changes from drop-down to plain input, its drop-down box goes to top 1000.
    // Only the vertical position changes, which is enough for orderTabs() to leave the box out.
    if (QWidget *twin = Box(*placement->TwinOutOfView)) twin->move(twin->x(), fs::OutOfViewTop);
  }
  QWidget *box = Box(placement->Box);
  if (!box) return nullptr;
  if (placement->Moves) {
    box->setGeometry(placement->Geometry);
    setTabOrderOf(box, placement->TabOrder);
    // Another box may still lie in the same cell, such as that of the column the position held
    // before an edit; raising puts the new one on top.
    box->raise();
  }
  if (TToolButton *button = SpeedButton(placement->CaptionButton)) button->setText(caption);
  orderTabs();
  return box;
}

// Asks date, lookup text, text and number in that order, and the first non-null box ends the
// search.
QWidget *TFieldDefinitionsForm::PlaceSlot(const QString &column, const QString &findType,
                                          double position, const QString &caption) {
  for (auto placer :
       {&TFieldDefinitionsForm::PlaceDateSlot, &TFieldDefinitionsForm::PlaceLookupTextSlot,
        &TFieldDefinitionsForm::PlaceTextSlot, &TFieldDefinitionsForm::PlaceNumberSlot})
    if (QWidget *box = (this->*placer)(column, findType, position, caption)) return box;
  return nullptr;
}

// This and the next three differ only in the layout function they ask. Passing the level's prefix
// lets the same function match "TEXT_FIELD3" for archives and "DETAIL_TEXT_FIELD3" for items.
QWidget *TFieldDefinitionsForm::PlaceDateSlot(const QString &column, const QString &findType,
                                              double position, const QString &caption) {
  return applyPlacement(fs::placeDateSlot(column, findType, position, level_.Prefix), caption);
}

QWidget *TFieldDefinitionsForm::PlaceLookupTextSlot(const QString &column, const QString &findType,
                                                    double position, const QString &caption) {
  return applyPlacement(fs::placeLookupTextSlot(column, findType, position, level_.Prefix),
                        caption);
}

QWidget *TFieldDefinitionsForm::PlaceTextSlot(const QString &column, const QString &findType,
                                              double position, const QString &caption) {
  return applyPlacement(fs::placeTextSlot(column, findType, position, level_.Prefix), caption);
}

QWidget *TFieldDefinitionsForm::PlaceNumberSlot(const QString &column, const QString &findType,
                                                double position, const QString &caption) {
  return applyPlacement(fs::placeNumberSlot(column, findType, position, level_.Prefix), caption);
}

// Rebuilds the whole chain from the current geometry, so it must run after each move. A box counts
// as in view when its top is above 140.
void TFieldDefinitionsForm::orderTabs() {
  QList<QWidget *> boxes;
  for (const fs::SlotBox &slotBox : fs::allBoxes()) {
    QWidget *box = Box(slotBox);
    const bool inView = box->y() < fs::LayoutHeight;
    box->setFocusPolicy(inView ? Qt::StrongFocus : Qt::NoFocus);
    if (inView) boxes.append(box);
  }
  // The sort is stable, so boxes of equal rank keep the order of allBoxes(). The note, with rank
  // 22, comes after the id at 1 and the name at 2.
  std::stable_sort(boxes.begin(), boxes.end(), [](QWidget *a, QWidget *b) {
    return a->property(kTabOrder).toInt() < b->property(kTabOrder).toInt();
  });
  boxes << bottomButtons_;
  for (int i = 1; i < boxes.size(); ++i) QWidget::setTabOrder(boxes[i - 1], boxes[i]);
}

void TFieldDefinitionsForm::EditSlotDefinition(int position) {
  // Whatever the editor answers, the caller reloads its definitions afterwards.
  struct MarkChanged {
    bool &changed;
    // Setting the flag in a destructor covers each way out of the method: the early return after a
    // cancel, the normal end and an exception.
    ~MarkChanged() { changed = true; }
  } markChanged{DefinitionsChanged};

  std::unique_ptr<TFieldDefinitionEditorForm> editor = CreateRowEditor();
  editor->DoCreate();
  // With DefinitionsExist false the table is not read: positions 1, 2 and 21 open with their
  // presets, the others with empty values.
  const PositionDefinition current = readPositionDefinition(level_, position, DefinitionsExist);
  editor->FieldName = current.FieldName;
  editor->DisplayName = current.FieldDisplayName;
  editor->FieldType = current.FieldType;
  editor->FieldWidth = current.FieldWidth;
  editor->DisplayWidth = current.FieldDisplayWidth;
  editor->FindType = current.FieldFindType;
  editor->FieldOrder = QString::number(position);
  editor->CheckBox1->setChecked(current.FieldOrderType == QStringLiteral("是"));
  editor->Iteration = current.FieldIteration;
  qz::bringToFront(editor.get());
  // Any other answer leaves the caption, the boxes and DefinitionsExist untouched. After mrOk the
  // editor's own fields carry the new values back, so they are read before it is destroyed at the
  // end of this method.
  if (editor->ShowModal() != qz::mrOk) return;

  SpeedButton(position)->setText(editor->DisplayName);
  // Positions 1, 2 and 21 have fixed boxes, so an edit there changes nothing but the caption. The
  // others may have received a different column or input kind and need placing again.
  if (position >= 3 && position <= 20)
    PlaceSlot(editor->FieldName, editor->FindType, position, editor->DisplayName);
  // The table now holds what this showing wrote: from here on the positions read their rows,
  // so that a second edit of a position replaces its row instead of adding one.
  DefinitionsExist = true;
}

// Closing yields mrCancel even after rows were saved, so the modal result does not tell whether
// anything changed; DefinitionsChanged is the flag for that.
void TFieldDefinitionsForm::Button_CloseClick(QObject *) { SetModalResult(qz::mrCancel); }

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_FieldDefinitionsForm.cpp"
