// The field-slot layout of the record editors, as a table of definition sets and the places,
// widths, tab order and captions they give, run on an archive host and on an item host (the
// DETAIL_ columns); and the host's controls as they are made.
#include <QLabel>
#include <QTest>

#include "library/QZDataSourceUnit.h"
#include "library/QZEditUnit.h"
#include "platform/db/DataSet.h"
#include "records/FieldSlotLayout.h"
#include "tests/support/ProgramDbTest.h"
#include "tests/support/core/QtPrinters.h"

namespace {

namespace sl = qz::slotlayout;

// One definition row; `column` is the master name, the host's level adds its prefix, unless the
// row names the other level's column.
struct Def {
  // Joined to the level prefix when the row is inserted, so one row serves both hosts: TEXT_FIELD1
  // becomes DETAIL_TEXT_FIELD1 on the item host.
  const char *column;
  const char *caption;
  // Stored as FIELD_FIND_TYPE. On a text column "T" takes the plain text and "DT" its lookup twin,
  // "D" belongs to the date columns, and a number column takes "T".
  const char *kind;
  const char *order;  // FIELD_ORDER as stored; "" for an empty one
  bool otherLevel = false;
};

// Where a control stands: "Id", "Name", "Note", "D1".."D4" (dates), "T1".."T12" (plain texts),
// "L1".."L12" (lookup texts), "N1".."N6" (numbers). Tab order 0: no tab stop.
struct Place {
  const char *control;
  // Left, top and width are pixels within the panel; the tab order equals the grid position the
  // control was given.
  int left, top, width, tab;
};

// The places and captions are samples, and what they leave out goes unchecked. The lists of shown
// labels and slot controls are complete: a label from 2 to 21 not listed must be hidden, and a
// position from 2 to 20 not listed must answer with no control.
struct Case {
  const char *name;
  QList<Def> defs;
  QList<Place> places;
  QList<int> shown;  // the labels in view besides Label1
  QList<std::pair<int, const char *>> captions;
  // With kOut here the test only asks that the note stand at that top or lower.
  int noteTop;  // the note control's top (its caption 4 lower)
  // Dates and numbers are left out on purpose, since a slot answers only with the name, a text or
  // a lookup: the date at 5 in the default rows expects null.
  QList<std::pair<int, const char *>> slotControls;
};

// The top of a control that no row has placed. Its twin below, the parking top, is for the unused
// half of a text column whose other half was bound, as T1 is when L1 takes TEXT_FIELD1.
constexpr int kOut = sl::OutOfViewTop;
constexpr int kParked = sl::ParkingTop;

// The six rows the archive browser writes into an empty definition table.
const QList<Def> kMasterDefaults = {
    {"ARCHIVE_ID", "档案编号", "T", "1"},   {"ARCHIVE_NAME", "档案名称", "T", "2"},
    {"DATE_FIELD1", "档案日期", "D", "5"},  {"TEXT_FIELD1", "保密等级", "DT", "6"},
    {"TEXT_FIELD2", "存放位置", "DT", "7"}, {"TEXT_NOTE", "档案备注", "T", "21"}};
// Rows shared by most sets, so that a set spells out only what it is about.
const Def kId{"ARCHIVE_ID", "编号", "T", "1"};
const Def kName{"ARCHIVE_NAME", "名称", "T", "2"};
const Def kNote{"TEXT_NOTE", "备注栏", "T", "21"};

// The numbers follow a grid of four columns, 201 apart from 63, and rows 20 apart from 10:
// position 6 is column 1 of row 1, so 63 + 201 = 264 and 10 + 20 = 30. A text or lookup is 135
// wide plus 201 for each empty position up to the next used one or the row's end, so 5 with 6 and
// 7 empty gives 135 + 402 = 537. Dates keep 135. The note takes the row after the last used one:
// position 17 stands at 90, the note at 110.
const QList<Case> kCases = {
    {"an empty set gives the default layout",
     {},
     {{"Id", 63, 10, 135, 1}, {"Name", 264, 10, 135, 2}, {"Note", 63, 30, 738, 21}},
     {2, 21},
     {{1, "资料编号"}, {2, "资料名称"}, {21, "备注"}},
     30,
     {}},
    {"the master default rows",
     kMasterDefaults,
     {{"Id", 63, 10, 135, 1},
      {"Name", 264, 10, 537, 2},
      {"D1", 63, 30, 135, 5},
      {"L1", 264, 30, 135, 6},
      {"T1", 63, kParked, 135, 0},
      {"L2", 465, 30, 336, 7},
      {"T2", 63, kParked, 135, 0},
      {"Note", 63, 50, 738, 21}},
     {2, 5, 6, 7, 21},
     {{1, "档案编号"}, {2, "档案名称"}, {5, "档案日期"}, {6, "保密等级"}, {7, "存放位置"}},
     50,
     {{2, "Name"}, {6, "L1"}, {7, "L2"}}},
    {"a text at 5 with 6, 7 and 8 empty spans the row",
     {kId, kName, {"TEXT_FIELD3", "甲", "T", "5"}, kNote},
     {{"T3", 63, 30, 738, 5}, {"L3", 63, kParked, 135, 0}, {"Name", 264, 10, 537, 2}},
     {2, 5, 21},
     {{5, "甲"}},
     50,
     {{2, "Name"}, {5, "T3"}}},
    {"a text at 5 with only 8 used",
     {kId, kName, {"TEXT_FIELD3", "甲", "T", "5"}, {"NUMBER_FIELD2", "乙", "T", "8"}, kNote},
     {{"T3", 63, 30, 537, 5}, {"N2", 666, 30, 135, 8}},
     {2, 5, 8, 21},
     {{8, "乙"}},
     50,
     {{2, "Name"}, {5, "T3"}}},
    {"a text at 5 with 6 used",
     {kId, kName, {"TEXT_FIELD3", "甲", "T", "5"}, {"TEXT_FIELD4", "乙", "DT", "6"}, kNote},
     {{"T3", 63, 30, 135, 5}, {"L4", 264, 30, 537, 6}},
     {2, 5, 6, 21},
     {},
     50,
     {{2, "Name"}, {5, "T3"}, {6, "L4"}}},
    {"position 2 empty widens the number even with 3 and 4 empty",
     {kId, {"DATE_FIELD2", "日期", "D", "9"}},
     {{"Id", 63, 10, 336, 1},
      {"D2", 63, 50, 135, 9},
      {"Name", 63, kOut, 135, 0},
      {"Note", 63, kOut, 738, 0}},
     {9},
     {{1, "编号"}},
     kOut,
     {}},
    {"kinds that do not fit their column are passed over",
     {kId,
      {"ARCHIVE_NAME", "名称", "DT", "2"},
      {"DATE_FIELD1", "日", "T", "5"},
      {"NUMBER_FIELD1", "数", "D", "6"},
      {"NUMBER_FIELD2", "数2", "DT", "7"},
      {"TEXT_FIELD1", "文", "D", "8"},
      kNote},
     {{"Name", 63, kOut, 135, 0},
      {"D1", 63, kOut, 135, 0},
      {"N1", 63, kOut, 135, 0},
      {"N2", 63, kOut, 135, 0},
      {"T1", 63, kOut, 135, 0},
      {"L1", 63, kOut, 135, 0},
      {"Id", 63, 10, 336, 1},
      {"Note", 63, 30, 738, 21}},
     {21},
     {{2, "未定义"}, {5, "未定义"}},
     30,
     {}},
    {"the name as a date is passed over too",
     {kId, {"ARCHIVE_NAME", "名称", "D", "2"}},
     {{"Name", 63, kOut, 135, 0}},
     {},
     {},
     kOut,
     {}},
    {"positions 0, 1, 21 and 22 bind their control but place nothing",
     {{"TEXT_FIELD1", "零", "T", ""},
      {"TEXT_FIELD2", "一", "DT", "1"},
      {"DATE_FIELD1", "二十一", "D", "21"},
      {"NUMBER_FIELD1", "二十二", "T", "22"}},
     {{"T1", 63, kOut, 135, 0},
      {"L1", 63, kParked, 135, 0},
      {"L2", 63, kOut, 135, 0},
      {"T2", 63, kParked, 135, 0},
      {"D1", 63, kOut, 135, 0},
      {"N1", 63, kOut, 135, 0},
      {"Id", 63, 10, 336, 0}},
     {},
     {{1, "未定义"}, {21, "未定义"}},
     kOut,
     {}},
    {"an ID row of another order stays at 1 and the note in its row",
     {{"ARCHIVE_ID", "档号", "T", "5"}, kName, {"TEXT_NOTE", "附注", "T", "3"}},
     {{"Id", 63, 10, 135, 1}, {"Note", 63, 30, 738, 21}, {"Name", 264, 10, 537, 2}},
     {2, 21},
     {{1, "档号"}, {21, "附注"}, {5, "未定义"}, {3, "未定义"}},
     30,
     {{2, "Name"}}},
    {"two rows on one position: the later caption, both on the spot",
     {kId,
      kName,
      {"TEXT_FIELD1", "A1", "T", "9"},
      {"TEXT_FIELD2", "B2", "DT", "9"},
      {"DATE_FIELD1", "C3", "D", "9"},
      kNote},
     {{"T1", 63, 50, 135, 9}, {"L2", 63, 50, 738, 9}, {"D1", 63, 50, 135, 9}},
     {2, 9, 21},
     {{9, "C3"}},
     70,
     {{2, "Name"}, {9, "L2"}}},
    {"row 5 used with rows 2 to 4 empty keeps the note row",
     {kId, kName, {"TEXT_FIELD5", "末行", "T", "17"}, {"TEXT_FIELD6", "末格", "T", "20"}, kNote},
     {{"T5", 63, 90, 537, 17}, {"T6", 666, 90, 135, 20}, {"Note", 63, 110, 738, 21}},
     {2, 17, 20, 21},
     {},
     110,
     {{2, "Name"}, {17, "T5"}, {20, "T6"}}},
    {"an empty caption counts as used, one reading 未定义 as empty",
     {kId,
      kName,
      {"TEXT_FIELD1", "甲", "T", "13"},
      {"DATE_FIELD1", "", "D", "14"},
      {"TEXT_FIELD2", "未定义", "T", "15"},
      kNote},
     {{"T1", 63, 70, 135, 13}, {"D1", 264, 70, 135, 14}, {"T2", 465, 70, 336, 15}},
     {2, 13, 14, 21},
     {{14, ""}, {15, "未定义"}},
     90,
     {{2, "Name"}, {13, "T1"}, {15, "T2"}}},
    {"the other level's columns are not the host's",
     {kId, {"TEXT_FIELD1", "他", "T", "5", true}, {"DATE_FIELD1", "他日", "D", "6", true}},
     {{"T1", 63, kOut, 135, 0}, {"D1", 63, kOut, 135, 0}},
     {},
     {{5, "未定义"}},
     kOut,
     {}},
};

// Runs each test once per host, the parameter being the column prefix: empty for archives, DETAIL_
// for items. A host here is a bare panel with its data source and the controls made on it; the
// definition rows go through the real table and a query.
class FieldSlotLayoutTest : public qz::test::ProgramDbTest,
                            public testing::WithParamInterface<QString> {
 protected:
  // The base fixture comes first because the database is used from here on. The panel's 807 by 144
  // matters: the widest control ends at 63 + 738 = 801, and unplaced controls are expected below
  // the height.
  void SetUp() override {
    qz::test::ProgramDbTest::SetUp();
    db();
    panel = std::make_unique<QWidget>();
    panel->resize(807, 144);
    ds = new TQZDataSource(panel.get());
    controls = createFieldSlotControls(panel.get(), ds, prefix());
  }
  // The query is dropped while the base fixture still stands, since it is open on the program's
  // database.
  void TearDown() override {
    definitions.reset();
    panel.reset();
    qz::test::ProgramDbTest::TearDown();
  }
  QString prefix() const { return GetParam(); }
  QString table() const {
    return prefix().isEmpty() ? "SYS_ARCHIVE_FIELD_TABLE" : "SYS_ARCHIVE_DETAIL_FIELD_TABLE";
  }
  // The rows in a query as the hosts' openers give them; ties in the order of their captions.
  TDataSet *define(const QList<Def> &defs) {
    for (const Def &d : defs) {
      // The comparison picks the prefix from two flags: an own-level row on the archive host gives
      // false == true, so no prefix, while on the item host false == false gives DETAIL_. With
      // otherLevel set both answers swap.
      const bool other = d.otherLevel;
      const QString level = other == prefix().isEmpty() ? "DETAIL_" : "";
      // An empty order is stored as null, not as an empty string; the layout is expected to treat
      // it as position 0.
      db().Execute("INSERT INTO " + table() +
                       " (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_FIND_TYPE, FIELD_ORDER) VALUES "
                       "(:N, :C, :K, :O)",
                   {{"N", level + d.column},
                    {"C", QString(d.caption)},
                    {"K", QString(d.kind)},
                    {"O", QString(d.order).isEmpty() ? QVariant() : QVariant(QString(d.order))}});
    }
    // The fixture keeps the query, so the returned pointer is good only until the next call or a
    // reset.
    definitions = std::make_unique<TQuery>();
    definitions->DatabaseName = qz::db::MainDatabaseName;
    // The tie order decides a result: A1, B2 and C3 on position 9 reach the layout in that
    // sequence, which is why C3 ends up as the caption.
    definitions->SetSQLText("SELECT * FROM " + table() +
                            " ORDER BY FIELD_ORDER, FIELD_DISPLAY_NAME");
    definitions->Open();
    return definitions.get();
  }
  // Turns a name from the tables into a control, from one-based to zero-based: "T12" is Texts[11].
  // "Name" and "Note" have to be matched before the switch, where their first letter would select
  // the numbers.
  QWidget *control(const QString &name) {
    const int n = name.mid(1).toInt();
    if (name == "Id") return controls.Id;
    if (name == "Name") return controls.Name;
    if (name == "Note") return controls.Note;
    switch (name[0].toLatin1()) {
      case 'D':
        return controls.Dates[n - 1];
      case 'T':
        return controls.Texts[n - 1];
      case 'L':
        return controls.Lookups[n - 1];
      case 'N':
        return controls.Numbers[n - 1];
      default:
        return nullptr;
    }
  }
  // Whatever is not a TQZDBEdit is cast unchecked to TQZDBComboEdit, so only the field controls
  // may be passed, not labels or the panel. The same holds for sourceOf.
  static QString columnOf(QWidget *w) {
    if (auto *e = qobject_cast<TQZDBEdit *>(w)) return e->DataField();
    return static_cast<TQZDBComboEdit *>(w)->DataField();
  }
  static TDataSource *sourceOf(QWidget *w) {
    if (auto *e = qobject_cast<TQZDBEdit *>(w)) return e->DataSource();
    return static_cast<TQZDBComboEdit *>(w)->DataSource();
  }
  // The caption's top as the grid gives it: the label grows about its middle.
  static int captionTop(const QLabel *label) {
    // Takes back half of the growth: a label 6 taller than the standard height sits 3 higher, and
    // adding 6 / 2 = 3 gives the grid's top again.
    return label->y() + (label->height() - sl::CaptionHeight) / 2;
  }

  // The data source and the controls below are plain pointers made on this panel, so replacing the
  // panel means making both anew.
  std::unique_ptr<QWidget> panel;
  TQZDataSource *ds = nullptr;
  FieldSlotControls controls;
  std::unique_ptr<TQuery> definitions;
};

TEST_P(FieldSlotLayoutTest, TheControlsAreMadeNamedOutOfViewAndNoTabStops) {
  // Id, name and note, then dates, texts, lookups and numbers. Texts and lookups both count 12
  // because each text column has one of each.
  ASSERT_EQ(controls.Controls().size(), 3 + 4 + 12 + 12 + 6);
  EXPECT_EQ(controls.Id->objectName(), QString("QZDBEdit41"));
  EXPECT_EQ(controls.Id->DataField(), prefix() + "ARCHIVE_ID");
  // The Id is the exception among the controls: it starts at position 1 and on the data source,
  // before any definition is read.
  EXPECT_EQ(controls.Id->geometry(), QRect(63, 10, 135, 20));
  EXPECT_EQ(controls.Id->DataSource(), ds);
  // Index 6 is column 7, and the twins share that column, so only the class part of the object
  // name tells them apart.
  EXPECT_EQ(controls.Lookups[6]->objectName(), "QZDBComboEdit_" + prefix() + "TEXT_FIELD7");
  EXPECT_EQ(controls.Texts[6]->objectName(), "QZDBEdit_" + prefix() + "TEXT_FIELD7");
  EXPECT_EQ(controls.Note->objectName(), "QZDBEdit_" + prefix() + "TEXT_NOTE");
  EXPECT_EQ(controls.Note->width(), 738);
  EXPECT_EQ(controls.Dates[1]->EditType, etDate);
  EXPECT_EQ(controls.Numbers[5]->EditType, etFloat);
  EXPECT_EQ(controls.Numbers[5]->MaxLength(), 12);
  for (QWidget *w : controls.Controls()) {
    // In Qt, ClickFocus still lets the mouse give focus but keeps the control out of tabbing.
    EXPECT_EQ(w->focusPolicy(), Qt::ClickFocus) << w->objectName().toStdString();
    if (w != controls.Id) {
      EXPECT_GE(w->y(), panel->height()) << w->objectName().toStdString();
      EXPECT_EQ(sourceOf(w), nullptr) << w->objectName().toStdString();
    }
    EXPECT_TRUE(columnOf(w).startsWith(prefix())) << w->objectName().toStdString();
  }
  for (int p = 1; p <= 21; ++p) {
    QLabel *label = controls.Label(p);
    EXPECT_EQ(label->objectName(), "Label" + QString::number(p));
    EXPECT_EQ(label->text(), QString("未定义"));
  }
}

// Each set is built on its own panel, so a place left by one set cannot satisfy the next.
TEST_P(FieldSlotLayoutTest, EachDefinitionSetGivesItsPlacesWidthsTabsAndCaptions) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh host for each set, as every editor window is.
    definitions.reset();
    // The table keeps its rows from one pass to the next, so the previous set has to be deleted or
    // it would mix with this one.
    db().Execute("DELETE FROM " + table());
    panel = std::make_unique<QWidget>();
    panel->resize(807, 144);
    ds = new TQZDataSource(panel.get());
    controls = createFieldSlotControls(panel.get(), ds, prefix());
    TFieldSlotLayout layout(controls);
    TDataSet *rows = define(c.defs);
    layout.BuildFieldLayout(rows);
    // The build has to read through the last row, even when rows on the way are passed over.
    EXPECT_TRUE(rows->Eof());

    for (const Place &p : c.places) {
      QWidget *w = control(p.control);
      SCOPED_TRACE(p.control);
      EXPECT_EQ(w->x(), p.left);
      EXPECT_EQ(w->y(), p.top);
      EXPECT_EQ(w->width(), p.width);
      EXPECT_EQ(w->height(), 20);
      EXPECT_EQ(layout.TabOrder(w), p.tab);
      // Placed or bound: a tab stop on the data source; parked or passed over: none.
      const bool bound = p.tab > 0 || (p.top == kOut && sourceOf(w) == ds && w != controls.Id);
      // For a control out of view the expectation is read from its own data source, so this ties
      // the two together: T1 with an empty order is bound and must be a tab stop, while a control
      // without a source must not be.
      EXPECT_EQ(w->focusPolicy() == Qt::StrongFocus, bound);
      if (p.top == kParked) {
        EXPECT_EQ(w->focusPolicy(), Qt::ClickFocus);
      }
    }
    // Label1 always in view; the others only where a caption stands.
    EXPECT_FALSE(controls.Label(1)->isHidden());
    for (int p = 2; p <= 21; ++p)
      EXPECT_EQ(controls.Label(p)->isHidden(), !c.shown.contains(p)) << "Label" << p;
    for (const auto &[position, caption] : c.captions)
      EXPECT_EQ(controls.Label(position)->text(), QString(caption)) << "Label" << position;
    // Each caption ends left of its control's place and stands level with it.
    for (int p : c.shown) {
      QLabel *label = controls.Label(p);
      // Captions are aligned by their right edge; the left edge moves with the length of the text.
      EXPECT_EQ(label->x() + label->width(), sl::captionRight(p)) << "Label" << p;
      // Label21 travels with the note row and has no fixed grid top, so it is compared with
      // noteTop further down.
      if (p != 21) {
        EXPECT_EQ(captionTop(label), sl::controlTop(p) + 4) << "Label" << p;
      }
    }
    if (c.noteTop != kOut) {
      EXPECT_EQ(controls.Note->y(), c.noteTop);
      EXPECT_EQ(captionTop(controls.Label(21)), c.noteTop + 4);
    } else {
      EXPECT_GE(controls.Note->y(), kOut);
    }
    for (int p = 2; p <= 20; ++p) {
      QWidget *expected = nullptr;
      for (const auto &[position, name] : c.slotControls)
        if (position == p) expected = control(name);
      EXPECT_EQ(layout.SlotControl(p), expected) << "position " << p;
    }
    // The tab chain follows the tab orders, and the focus takes it.
    const QList<QWidget *> chain = layout.TabChain();
    for (int i = 1; i < chain.size(); ++i) {
      // Equal orders are allowed, as several controls may share one position: T1, L2 and D1 all
      // have 9 in the set with two rows on one spot.
      EXPECT_LE(layout.TabOrder(chain[i - 1]), layout.TabOrder(chain[i]));
      // Qt's own focus chain must lead straight to the next entry, with no other widget in
      // between.
      QWidget *next = chain[i - 1]->nextInFocusChain();
      EXPECT_EQ(next, chain[i]) << chain[i - 1]->objectName().toStdString();
    }
  }
}

// Calls the placers directly, without a build, all on one layout and at position 3. A null result
// means that no placer accepted the column and kind.
TEST_P(FieldSlotLayoutTest, ThePlacersAnswerOnlyForTheirKindAndFamily) {
  TFieldSlotLayout layout(controls);
  const QString p = prefix();
  struct Row {
    QString column, kind;
    QWidget *taken;
  };
  // Matching is exact: a lower-case kind or column is refused, and so is TEXT_FIELD13, one past
  // the last text. The Id and note columns are refused here too, in line with their keeping their
  // own places whatever order their rows carry.
  const QList<Row> rows = {
      {p + "DATE_FIELD4", "D", controls.Dates[3]},
      {p + "TEXT_FIELD12", "DT", controls.Lookups[11]},
      {p + "TEXT_FIELD12", "T", controls.Texts[11]},
      {p + "ARCHIVE_NAME", "T", controls.Name},
      // "T" reaches the text placer before the number placer.
      {p + "NUMBER_FIELD6", "T", controls.Numbers[5]},
      {p + "NUMBER_FIELD6", "t", nullptr},
      {p + "ARCHIVE_ID", "T", nullptr},
      {p + "TEXT_NOTE", "T", nullptr},
      {p + "TEXT_FIELD13", "T", nullptr},
      {p + "text_field1", "T", nullptr},
      {"", "T", nullptr},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE((r.column + " " + r.kind).toStdString());
    EXPECT_EQ(layout.PlaceField(r.column, r.kind, 3, "x"), r.taken);
  }
  // A position that is no whole number places nothing; the control is still bound.
  QWidget *half = layout.PlaceField(p + "TEXT_FIELD1", "T", 2.5, "半");
  // Texts[0] was not touched by the rows above, so its top and data source show the effect of this
  // call alone.
  EXPECT_EQ(half, controls.Texts[0]);
  EXPECT_EQ(half->y(), kOut);
  EXPECT_EQ(sourceOf(half), ds);
  // Label2 keeps its first text, which shows that 2.5 was not cut down to position 2.
  EXPECT_EQ(controls.Label(2)->text(), QString("未定义"));
}

INSTANTIATE_TEST_SUITE_P(Hosts, FieldSlotLayoutTest, testing::Values(QString(), QString("DETAIL_")),
                         [](const testing::TestParamInfo<QString> &host) {
                           // GoogleTest needs a non-empty name of letters, digits or underscores
                           // for each parameter, and the archive prefix is an empty string.
                           return host.param.isEmpty() ? std::string("Archives")
                                                       : std::string("Items");
                         });

}  // namespace
