/*
 * Places the columns named by a set of definition rows on a record panel, from the making of the
 * controls to the final tab chain. createFieldSlotControls makes the labels and column controls;
 * BuildFieldLayout then binds and places them row by row through PlaceField and place, and
 * compacts the result. A label's caption doubles as the occupancy mark: setCaption fills a
 * position, and isEmpty reads it during compaction, so compaction must wait until the rows are
 * placed. Caption tops and tab orders are kept in the layout object, because labels are refitted
 * and the focus chain relaid after later changes.
 */
#include "records/FieldSlotLayout.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

#include "library/FieldSlots.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace qz::slotlayout {

namespace {

// Rows 4 and 5 end their captions a pixel further left in columns 1, 3 and 4.
constexpr int kCaptionRights[2][4] = {{61, 262, 463, 664}, {60, 262, 462, 663}};

}  // namespace

// The step is subtracted once because columns count from 1: position 7, row 2 and column 3, gives
// 63 + 201 * 3 - 201 = 465.
int controlLeft(int position) {
  return FirstLeft + ColumnStep * qz::fieldslots::columnOfPosition(position) - ColumnStep;
}

// Rows count from 1 as well: position 7 in row 2 gives 10 + 20 * 2 - 20 = 30.
int controlTop(int position) {
  return FirstTop + RowStep * qz::fieldslots::rowOfPosition(position) - RowStep;
}

// The 66 pixels between neighbouring controls are covered too, so a widened box ends flush with
// the last control it spans: two positions give 135 + 201 = 336.
int spanWidth(int positions) { return ControlWidth + ColumnStep * (positions - 1); }

// The note shares the right edge of column 1, 61. Row 0 is answered before the table is read,
// since column - 1 may then be no valid index. Position 17, in row 5 and column 1, gives 60.
int captionRight(int position) {
  if (position == NotePosition) return kCaptionRights[0][0];
  const int row = qz::fieldslots::rowOfPosition(position);
  const int column = qz::fieldslots::columnOfPosition(position);
  if (row == 0) return 0;
  return kCaptionRights[row >= 4 ? 1 : 0][column - 1];
}

// Gives the top before any compaction: 34 for position 5 (30 + 4) and 114 for the note. A note row
// that was pulled up has its real top in captionTops_.
int captionTop(int position) {
  if (position == NotePosition) return NoteTop + CaptionDrop;
  return controlTop(position) + CaptionDrop;
}

}  // namespace qz::slotlayout

namespace sl = qz::slotlayout;
namespace fs = qz::fieldslots;

namespace {

// place compares these codes exactly, case included; a row with another code gets no control from
// it.
const QString kDate = QStringLiteral("D");
const QString kLookup = QStringLiteral("DT");
const QString kTyped = QStringLiteral("T");

// A whole position from 2 to 20, or 0.
int gridPosition(double position) {
  // Positions 1 and 21 are refused because the number and the note hold them. The negated range
  // also turns NaN into 0, and a fraction such as 2.5 fails the floor test, so the cast to int
  // sees only whole numbers in range.
  if (!(position >= 2 && position <= 20) || std::floor(position) != position) return 0;
  return int(position);
}

// Both casts are tried because the slot controls are handled as plain widgets; one of any other
// type is left as it is.
void setColumn(QWidget *control, const QString &column) {
  if (auto *edit = qobject_cast<TQZDBEdit *>(control)) edit->SetDataField(column);
  if (auto *combo = qobject_cast<TQZDBComboEdit *>(control)) combo->SetDataField(column);
}

// Same double cast as in setColumn, for the data source.
void setSource(QWidget *control, TDataSource *source) {
  if (auto *edit = qobject_cast<TQZDBEdit *>(control)) edit->SetDataSource(source);
  if (auto *combo = qobject_cast<TQZDBComboEdit *>(control)) combo->SetDataSource(source);
}

// The focus policy is also what TabChain reads: a control left at ClickFocus stays out of the
// chain even if it has a tab order.
void setTabStop(QWidget *control, bool on) {
  // A control off the tab stops can still be clicked into.
  control->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

// --- the host's controls ---------------------------------------------------------------------

QLabel *FieldSlotControls::Label(int position) const {
  // Positions count from 1 and the array from 0, hence the shift; callers rely on the null for a
  // position outside 1 to 21.
  return position >= 1 && position <= sl::NotePosition ? Labels[position - 1] : nullptr;
}

// Slots a host left null are dropped, so callers can use each entry directly. The order here does
// not set the tab order; TabChain sorts by the orders given.
QList<QWidget *> FieldSlotControls::Controls() const {
  QList<QWidget *> all{Id, Name, Note};
  for (auto *c : Dates) all << c;
  for (auto *c : Texts) all << c;
  for (auto *c : Lookups) all << c;
  for (auto *c : Numbers) all << c;
  all.removeAll(nullptr);
  return all;
}

// Except for the ID, a control gets its column but no data source here; bind adds that once the
// column is really used. The labels start with the text isEmpty looks for, so a fresh panel counts
// as wholly empty.
FieldSlotControls createFieldSlotControls(QWidget *panel, TDataSource *ds, const QString &prefix) {
  FieldSlotControls c;
  c.Prefix = prefix;
  c.DS = ds;
  for (int p = 1; p <= sl::NotePosition; ++p) {
    auto *label = new QLabel(sl::Undefined, panel);
    label->setObjectName(QStringLiteral("Label") + QString::number(p));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.Labels[p - 1] = label;
  }
  // Shared by the plain boxes. It sets the out of view place and the standard size, so the ID is
  // moved and the note widened after the call.
  auto edit = [&](const QString &name, const QString &column) {
    auto *e = new TQZDBEdit(panel);
    e->setObjectName(name);
    e->SetDataField(column);
    setTabStop(e, false);
    e->setGeometry(sl::FirstLeft, sl::OutOfViewTop, sl::ControlWidth, sl::ControlHeight);
    return e;
  };
  auto combo = [&](const QString &column, TGlyphKind glyph) {
    auto *e = new TQZDBComboEdit(panel);
    e->setObjectName(QStringLiteral("QZDBComboEdit_") + column);
    e->SetDataField(column);
    e->SetGlyphKind(glyph);
    // The controls keep the 20 pixels of their row.
    e->setMinimumHeight(0);
    setTabStop(e, false);
    e->setGeometry(sl::FirstLeft, sl::OutOfViewTop, sl::ControlWidth, sl::ControlHeight);
    return e;
  };
  const QString id = prefix + QStringLiteral("ARCHIVE_ID");
  c.Id = edit(QStringLiteral("QZDBEdit41"), id);
  c.Id->setGeometry(sl::controlLeft(1), sl::controlTop(1), sl::ControlWidth, sl::ControlHeight);
  c.Id->SetDataSource(ds);
  const QString name = prefix + QStringLiteral("ARCHIVE_NAME");
  c.Name = edit(QStringLiteral("QZDBEdit_") + name, name);
  for (int n = 1; n <= 4; ++n) {
    c.Dates[n - 1] = combo(prefix + QStringLiteral("DATE_FIELD") + QString::number(n), gkEllipsis);
    c.Dates[n - 1]->EditType = etDate;
  }
  // Each text column gets two controls on the same column; place later brings one into view and
  // parks the other.
  for (int n = 1; n <= 12; ++n) {
    const QString column = prefix + QStringLiteral("TEXT_FIELD") + QString::number(n);
    c.Texts[n - 1] = edit(QStringLiteral("QZDBEdit_") + column, column);
    c.Lookups[n - 1] = combo(column, gkDropDown);
  }
  for (int n = 1; n <= 6; ++n) {
    const QString column = prefix + QStringLiteral("NUMBER_FIELD") + QString::number(n);
    TQZDBEdit *number = edit(QStringLiteral("QZDBEdit_") + column, column);
    number->EditType = etFloat;
    number->SetMaxLength(12);
    c.Numbers[n - 1] = number;
  }
  const QString note = prefix + QStringLiteral("TEXT_NOTE");
  c.Note = edit(QStringLiteral("QZDBEdit_") + note, note);
  c.Note->resize(sl::NoteWidth, sl::ControlHeight);
  return c;
}

// --- the layout ------------------------------------------------------------------------------

TFieldSlotLayout::TFieldSlotLayout(const FieldSlotControls &controls) : c_(controls) {
  // The top must be stored before fitCaption runs, since fitCaption reads it.
  for (int p = 1; p <= sl::NotePosition; ++p) {
    captionTops_[p - 1] = sl::captionTop(p);
    fitCaption(p);
  }
}

// The entries are guarded pointers, so a control destroyed meanwhile reads as null, just like a
// position without a text control.
QWidget *TFieldSlotLayout::SlotControl(int position) const {
  return position >= 2 && position <= 20 ? SlotControls[position - 2].data() : nullptr;
}

// The column must already be set, by createFieldSlotControls or by setColumn in place.
void TFieldSlotLayout::bind(QWidget *control) {
  setSource(control, c_.DS);
  setTabStop(control, true);
}

// The running number settles equal orders: if two controls both get order 5, in calls 3 and 8, the
// one from call 8 comes first in TabChain.
void TFieldSlotLayout::setTabOrder(QWidget *control, int order) {
  tabOrders_[control] = order;
  assigned_[control] = ++assignments_;
}

// Setting a caption also marks the position as used, unless the caption is the undefined text
// itself.
void TFieldSlotLayout::setCaption(int position, const QString &caption) {
  if (QLabel *label = c_.Label(position)) {
    label->setText(caption);
    fitCaption(position);
  }
}

// Needs captionTops_ for the position. The height is rounded up to an even number so that half the
// growth is a whole pixel: a line height of 15 gives 16, and a caption top of 14 becomes 12, which
// keeps the middle at 20, level with the control in row 1.
void TFieldSlotLayout::fitCaption(int position) {
  QLabel *label = c_.Label(position);
  if (!label) return;
  const QFontMetrics metrics(label->font());
  const int width = metrics.horizontalAdvance(label->text()) + 2;
  // The face's line is taller than the 12 pixels of a caption: the label grows about its
  // middle, so that the caption stays level with its control.
  const int height = std::max(sl::CaptionHeight, (metrics.height() + 1) / 2 * 2);
  const int top = captionTops_[position - 1] - (height - sl::CaptionHeight) / 2;
  label->setGeometry(sl::captionRight(position) - width, top, width, height);
}

// Goes by the caption alone, so date and number controls, which SlotControls does not record,
// still count as used. A position without a label is not empty, which stops the widening there.
bool TFieldSlotLayout::isEmpty(int position) const {
  const QLabel *label = c_.Label(position);
  return label && label->text() == sl::Undefined;
}

QList<QWidget *> TFieldSlotLayout::TabChain() const {
  QList<QWidget *> chain;
  for (QWidget *control : c_.Controls())
    if (tabOrders_.contains(control) && control->focusPolicy() == Qt::StrongFocus) chain << control;
  // Lower orders first; among equal orders the later assignment, with the higher running number,
  // wins.
  std::stable_sort(chain.begin(), chain.end(), [this](const QWidget *a, const QWidget *b) {
    const int ta = tabOrders_.value(a), tb = tabOrders_.value(b);
    if (ta != tb) return ta < tb;
    return assigned_.value(a) > assigned_.value(b);
  });
  return chain;
}

void TFieldSlotLayout::chainTabs() {
  const QList<QWidget *> chain = TabChain();
  // Qt links one pair at a time, so the pairs are laid from front to back; laid in another order,
  // a later call could break an earlier link. With fewer than two controls nothing is done.
  for (int i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TFieldSlotLayout::BuildFieldLayout(TDataSet *definitions) {
  // The tests run left to right, so a null or closed data set is never asked for its rows.
  const bool haveRows = definitions && definitions->Active() && !definitions->IsEmpty();
  if (!haveRows) {
    // The default layout: the number, the name beside it and the note.
    setCaption(1, QStringLiteral("资料编号"));
    bind(c_.Id);
    setTabOrder(c_.Id, 1);
    setCaption(2, QStringLiteral("资料名称"));
    bind(c_.Name);
    setTabOrder(c_.Name, 2);
    // The name is not entered in SlotControls here, so compaction leaves it at its normal width
    // although positions 3 and 4 are empty.
    c_.Name->move(sl::controlLeft(2), sl::controlTop(2));
    setCaption(sl::NotePosition, QStringLiteral("备注"));
    bind(c_.Note);
    setTabOrder(c_.Note, sl::NotePosition);
    c_.Note->move(sl::FirstLeft, sl::NoteTop);
  } else {
    const QString idColumn = c_.Column(QStringLiteral("ARCHIVE_ID"));
    const QString noteColumn = c_.Column(QStringLiteral("TEXT_NOTE"));
    definitions->First();
    const int rows = definitions->RecordCount();
    // Reads the row under the cursor, so everything needed from a row must be fetched before Next.
    auto text = [definitions](const char *name) {
      return definitions->FieldByName(QLatin1String(name))->AsString();
    };
    for (int i = 0; i < rows; ++i) {
      const QString column = text("FIELD_NAME");
      const QString caption = text("FIELD_DISPLAY_NAME");
      // The number and the note keep their places whatever order their rows name.
      if (column == idColumn) {
        setCaption(1, caption);
        bind(c_.Id);
        setTabOrder(c_.Id, 1);
      }
      if (column == noteColumn) {
        setCaption(sl::NotePosition, caption);
        bind(c_.Note);
        setTabOrder(c_.Note, sl::NotePosition);
        c_.Note->move(sl::FirstLeft, sl::NoteTop);
      }
      // The number and note rows come through here as well; place has no case that hands out those
      // two controls, so they keep the places just given.
      PlaceField(column, text("FIELD_FIND_TYPE"), MoneyTextToFloat(text("FIELD_ORDER")), caption);
      definitions->Next();
    }
  }
  // Must follow the last row: a position filled afterwards could lie under a box already widened
  // over it.
  CompactFieldLayout();
  // The labels take the window's font once it is shown: each is fitted to its caption again.
  for (int p = 1; p <= sl::NotePosition; ++p) fitCaption(p);
  // Needed even after the chaining done in place, because the default layout and the number and
  // note rows set tab orders without relaying the chain.
  chainTabs();
}

// The kind and the slot family together let at most one placer succeed. "T" is tried twice: a text
// or name column is taken by the text placer, a number column falls through to the last.
QWidget *TFieldSlotLayout::PlaceField(const QString &column, const QString &kind, double position,
                                      const QString &caption) {
  if (QWidget *c = PlaceDateField(column, kind, position, caption)) return c;
  if (QWidget *c = PlaceLookupTextField(column, kind, position, caption)) return c;
  if (QWidget *c = PlaceTextField(column, kind, position, caption)) return c;
  return PlaceNumberField(column, kind, position, caption);
}

QWidget *TFieldSlotLayout::PlaceDateField(const QString &column, const QString &kind,
                                          double position, const QString &caption) {
  return place(Family::Date, column, kind, position, caption);
}

QWidget *TFieldSlotLayout::PlaceLookupTextField(const QString &column, const QString &kind,
                                                double position, const QString &caption) {
  return place(Family::Lookup, column, kind, position, caption);
}

QWidget *TFieldSlotLayout::PlaceTextField(const QString &column, const QString &kind,
                                          double position, const QString &caption) {
  return place(Family::Text, column, kind, position, caption);
}

QWidget *TFieldSlotLayout::PlaceNumberField(const QString &column, const QString &kind,
                                            double position, const QString &caption) {
  return place(Family::Number, column, kind, position, caption);
}

// Example: "DETAIL_TEXT_FIELD3" with kind "DT" and position 6 on the item level takes Lookups[2],
// parks Texts[2], moves the combo to left 264 and top 30, and records it in SlotControls[4].
QWidget *TFieldSlotLayout::place(Family family, const QString &column, const QString &kind,
                                 double position, const QString &caption) {
  // Indexed by the Family value, so the entries must stay in the order of that enum.
  static const QString kinds[] = {kDate, kLookup, kTyped, kTyped};
  if (kind != kinds[int(family)]) return nullptr;
  // A name that is no slot column under the host's prefix ends here, before any control is
  // touched.
  const std::optional<fs::SlotSpec> slot = fs::slotOfColumn(column, c_.Prefix);
  if (!slot) return nullptr;
  QWidget *control = nullptr;
  QWidget *twin = nullptr;
  switch (family) {
    case Family::Date:
      if (slot->Family == fs::SlotFamily::Date) control = c_.Dates[slot->Number - 1];
      break;
    case Family::Lookup:
      if (slot->Family == fs::SlotFamily::Text) {
        control = c_.Lookups[slot->Number - 1];
        twin = c_.Texts[slot->Number - 1];
      }
      break;
    case Family::Text:
      if (slot->Family == fs::SlotFamily::Text) {
        control = c_.Texts[slot->Number - 1];
        twin = c_.Lookups[slot->Number - 1];
      } else if (slot->Family == fs::SlotFamily::Name) {
        // The name has a single control, so there is no twin to park.
        control = c_.Name;
      }
      break;
    case Family::Number:
      if (slot->Family == fs::SlotFamily::Number) control = c_.Numbers[slot->Number - 1];
      break;
  }
  if (!control) return nullptr;
  setColumn(control, column);
  // The other control of a text column goes where nobody sees it.
  if (twin) twin->move(twin->x(), sl::ParkingTop);
  bind(control);
  // With no valid position the control stays bound and a tab stop, but gets no order, caption or
  // new place, and so is not in TabChain.
  if (const int p = gridPosition(position)) {
    setTabOrder(control, p);
    control->move(sl::controlLeft(p), sl::controlTop(p));
    setCaption(p, caption);
    // Only text controls are recorded, which is what keeps dates and numbers at their normal width
    // during compaction.
    if (family == Family::Lookup || family == Family::Text) SlotControls[p - 2] = control;
  }
  // Relaid after each placement, so the chain also holds when a placer is called without
  // BuildFieldLayout.
  chainTabs();
  return control;
}

// Nothing here shows a hidden caption again or sets a widened box back to 135; it expects controls
// as createFieldSlotControls leaves them.
void TFieldSlotLayout::CompactFieldLayout() {
  // 1.
  for (int p = 2; p <= sl::NotePosition; ++p)
    if (isEmpty(p)) c_.Label(p)->hide();
  // 2.
  if (isEmpty(2)) c_.Id->resize(sl::spanWidth(2), c_.Id->height());
  // 3. A text box takes the empty positions to its right, up to the first used one.
  for (int p = 2; p <= 19; ++p) {
    // Null for an empty position and for dates and numbers. Column 4 has no neighbour to its
    // right, which is also why the loop can stop at 19.
    QWidget *control = SlotControl(p);
    const int column = fs::columnOfPosition(p);
    if (!control || column == 4) continue;
    // Counts the empty positions up to the end of the row: a text box at 6 with 7 and 8 empty gets
    // k = 2 and spans three positions, 537 pixels.
    int k = 0;
    while (column + k < 4 && isEmpty(p + k + 1)) ++k;
    if (k > 0) control->resize(sl::spanWidth(k + 1), control->height());
  }
  // 4. The note row under the last used row.
  if (isEmpty(sl::NotePosition)) return;
  // Row 1 always counts as used because the number stands there, so the search runs from row 5
  // down to row 2 and stops at the first row with a used position.
  int lastRow = 1;
  for (int row = 5; row >= 2 && lastRow == 1; --row)
    for (int column = 1; column <= 4; ++column)
      if (!isEmpty(4 * (row - 1) + column)) {
        lastRow = row;
        break;
      }
  if (lastRow < 5) {
    // The new top goes into captionTops_ rather than straight to the label, because
    // BuildFieldLayout refits the labels afterwards and would put the caption back. With row 3 as
    // the last used one, the caption goes to 14 + 60 = 74 and the note to 10 + 60 = 70.
    captionTops_[sl::NotePosition - 1] = sl::captionTop(1) + sl::RowStep * lastRow;
    fitCaption(sl::NotePosition);
    c_.Note->move(c_.Note->x(), sl::FirstTop + sl::RowStep * lastRow);
  }
}
