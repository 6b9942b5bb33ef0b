#pragma once
// The field panel of the record editors: the defined slot columns of a record (an archive, an
// item) placed on the grid of 20 positions (5 rows of 4) and the note row, each with its caption
// and its place in the tab order; text boxes widened over the empty positions to their right,
// the captions of empty positions hidden and the note row pulled up under the last used row.
//
// A host window supplies the panel's labels and controls (FieldSlotControls, made by
// createFieldSlotControls for the columns of its level), its data source and its definition
// rows; TFieldSlotLayout touches nothing else, so the master editor, the item editor, the record
// views and the staging editor lay out their records the same way. The level is data: the
// prefix of its columns ('' for archives, "DETAIL_" for items).
//
// Geometry is in pixels of the panel's client area. The panel is at least 130 high (the note row
// stands from 110 to 130) and lower than 198, where the controls out of view wait, so that they
// and the parked controls (top 1000) are below what the user sees.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <array>

class QLabel;
class QWidget;
class TDataSet;
class TDataSource;
class TQZDBComboEdit;
class TQZDBEdit;

namespace qz::slotlayout {

inline const QString Undefined = QStringLiteral("未定义");

inline constexpr int NotePosition = 21;
inline constexpr int ControlHeight = 20;
inline constexpr int ControlWidth = 135;
inline constexpr int ColumnStep = 201;
inline constexpr int RowStep = 20;
inline constexpr int FirstLeft = 63;
inline constexpr int FirstTop = 10;
inline constexpr int NoteTop = 110;
inline constexpr int NoteWidth = 738;
inline constexpr int CaptionHeight = 12;
inline constexpr int CaptionDrop = 4;  // a caption stands 4 below its control's top
inline constexpr int OutOfViewTop = 198;
inline constexpr int ParkingTop = 1000;

// Where position p (1-20) stands: row (p - 1) div 4 + 1, column (p - 1) mod 4 + 1.
int controlLeft(int position);
int controlTop(int position);
// A control spanning `positions` positions of its row: 135, 336, 537 or 738.
int spanWidth(int positions);
// The right edge of the caption of a position (1-21) and its top.
int captionRight(int position);
int captionTop(int position);

}  // namespace qz::slotlayout

// The labels and controls a host hands the layout, and its data source. Each column control
// names its column; a text column has two, a plain edit ("T") and a lookup combo edit ("DT").
struct FieldSlotControls {
  QString Prefix;                              // '' archives, "DETAIL_" items
  std::array<QLabel *, 21> Labels{};           // Label1 to Label21 (the note row's)
  TQZDBEdit *Id = nullptr;                     // QZDBEdit41
  TQZDBEdit *Name = nullptr;                   // QZDBEdit_ARCHIVE_NAME
  std::array<TQZDBComboEdit *, 4> Dates{};     // QZDBComboEdit_DATE_FIELD1-4
  std::array<TQZDBEdit *, 12> Texts{};         // QZDBEdit_TEXT_FIELD1-12
  std::array<TQZDBComboEdit *, 12> Lookups{};  // QZDBComboEdit_TEXT_FIELD1-12
  std::array<TQZDBEdit *, 6> Numbers{};        // QZDBEdit_NUMBER_FIELD1-6
  TQZDBEdit *Note = nullptr;                   // QZDBEdit_TEXT_NOTE
  TDataSource *DS = nullptr;

  // The caption label of a position 1-21; null outside.
  QLabel *Label(int position) const;
  // The level's name of a slot column: "TEXT_FIELD3" becomes "DETAIL_TEXT_FIELD3" on items.
  QString Column(const QString &masterColumn) const { return Prefix + masterColumn; }
  // Every column control, in the order they were made.
  QList<QWidget *> Controls() const;
};

// Makes the labels and controls of a host on `panel`: the 21 labels reading "未定义", right
// aligned at their places; every column control naming its column, no tab stop and out of view
// (top 198), except the ID control, which stands at position 1 bound to `ds`. Names as the master
// editor has them, with the level's prefix in the column part ("QZDBEdit_DETAIL_TEXT_FIELD3");
// the ID control is "QZDBEdit41" on both levels.
FieldSlotControls createFieldSlotControls(QWidget *panel, TDataSource *ds, const QString &prefix);

class TFieldSlotLayout {
 public:
  explicit TFieldSlotLayout(const FieldSlotControls &controls);

  // The text control put on each position 2-20 (index position - 2); read by the compaction.
  std::array<QPointer<QWidget>, 19> SlotControls{};
  QWidget *SlotControl(int position) const;

  // Builds the whole layout from the definition rows (FIELD_NAME, FIELD_DISPLAY_NAME,
  // FIELD_ORDER, FIELD_FIND_TYPE), or the default layout when there are none, then compacts it;
  // the cursor of `definitions` ends after its last row. A null or closed data set counts as
  // no rows.
  void BuildFieldLayout(TDataSet *definitions);
  // Hands one row to the placers in turn (date, lookup text, text, number); the control the
  // first of them took, or null.
  QWidget *PlaceField(const QString &column, const QString &kind, double position,
                      const QString &caption);
  QWidget *PlaceDateField(const QString &column, const QString &kind, double position,
                          const QString &caption);
  QWidget *PlaceLookupTextField(const QString &column, const QString &kind, double position,
                                const QString &caption);
  QWidget *PlaceTextField(const QString &column, const QString &kind, double position,
                          const QString &caption);
  QWidget *PlaceNumberField(const QString &column, const QString &kind, double position,
                            const QString &caption);
  // Hides the captions of empty positions, widens text boxes over the empty positions to their
  // right and pulls the note row up under the last used row.
  void CompactFieldLayout();

  // The tab order given to a control (the ID 1, a position's control p, the note 21); 0 for
  // none. The focus follows the tab stops in this order: the chain is laid explicitly.
  int TabOrder(const QWidget *control) const { return tabOrders_.value(control, 0); }
  // The tab stops in that order.
  QList<QWidget *> TabChain() const;

 private:
  enum class Family { Date, Lookup, Text, Number };
  QWidget *place(Family family, const QString &column, const QString &kind, double position,
                 const QString &caption);
  // Bound to the data source on its column, a tab stop.
  void bind(QWidget *control);
  void setTabOrder(QWidget *control, int order);
  void setCaption(int position, const QString &caption);
  // A label sized to its caption, its right edge and its middle kept.
  void fitCaption(int position);
  bool isEmpty(int position) const;
  void chainTabs();

  FieldSlotControls c_;
  std::array<int, 21> captionTops_{};
  QHash<const QWidget *, int> tabOrders_;
  // Later assignments of the same order go first, as a later TabOrder takes the place.
  QHash<const QWidget *, int> assigned_;
  int assignments_ = 0;
};
