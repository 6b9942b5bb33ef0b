// TQZDBGrid: descriptions applied at the first cell drawn, accounting digit boxes in every data
// cell, memo texts cut before "...", and the memo window opened by a click into a memo or
// picture cell and closed with the dataset.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include "library/QZDBGridMemo.h"
#include "library/QZDBGridUnit.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/QzTest.h"

namespace {

// Gives the bytes of an 8 by 8 PNG in one colour, used as the stored value of a picture field. The
// buffer writes straight into `bytes`, so nothing has to be copied out afterwards.
QByteArray png(QColor colour) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Fixture with a grid on an in-memory dataset of five fields and three rows. The members are
// destroyed in reverse order: the window takes its child grid with it before the data source and
// the dataset go, so the grid never outlives what it shows.
class DBGridMemo : public qz::test::QzTest {
 protected:
  qz::test::MemoryDataSet ds;
  TDataSource source;
  QWidget window;
  TQZDBGrid *grid = nullptr;
  TFieldsDataArray fields;

  void SetUp() override {
    QzTest::SetUp();
    using C = qz::test::MemoryDataSet::ColumnInfo;
    ds.columns = {
        C{"ID", TFieldType::ftInteger, 0, {}, {}}, C{"AMOUNT", TFieldType::ftFloat, 0, {}, {}},
        C{"NOTE", TFieldType::ftMemo, 0, {}, {}}, C{"REMARK", TFieldType::ftMemo, 0, {}, {}},
        C{"PHOTO", TFieldType::ftGraphic, 0, {}, {}}};
    // The rows differ on purpose: a positive amount with all fields filled, a negative amount with
    // an empty remark and no picture, and a row where everything but the ID is null.
    ds.table = {{qlonglong(1), 1234.5, QString("第一份档案的说明文字，很长很长的一段"),
                 QString("abc"), png(Qt::red)},
                {qlonglong(2), -1234.5, QString("abc"), QString(), QVariant()},
                {qlonglong(3), QVariant(), QVariant(), QVariant(), QVariant()}};
    ds.SetCachedUpdates(true);
    source.SetDataSet(&ds);
    window.resize(620, 200);
    grid = new TQZDBGrid(&window);
    grid->setObjectName("DBGrid");
    grid->setGeometry(0, 0, 620, 200);
    fields.resize(5);
    const char *names[] = {"ID", "AMOUNT", "NOTE", "REMARK", "PHOTO"};
    const char *captions[] = {"编号", "金额", "说明", "备注", "照片"};
    const int widths[] = {40, 140, 160, 120, 60};
    // The three arrays run in parallel and follow the order of the dataset's columns, so entry 1
    // is AMOUNT with its caption and a width of 140.
    for (int i = 0; i < 5; ++i) {
      fields[i].FieldName = names[i];
      fields[i].Caption = QString::fromUtf8(captions[i]);
      fields[i].DisplayWidth = widths[i];
      fields[i].Visible = true;
    }
    fields[1].Accounting = true;
    fields[1].DigitCount = 8;
    grid->SetFieldsData(fields);
    grid->SetDataSource(&source);
  }
  void TearDown() override {
    // The memo window is held in a global pointer and not by the fixture, so it would carry over
    // into the next test. When no cell opened it the pointer is null, and deleting null does
    // nothing.
    delete FormMemo.data();
    QzTest::TearDown();
  }
  // Nothing is drawn until this runs, and the descriptions are applied by drawing. The events lay
  // the window out first; the direct repaint then guarantees that cells have been painted before a
  // test looks at them.
  void open() {
    ds.Open();
    window.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    grid->viewport()->repaint();
  }
  void click(int row, const QString &field) {
    // The field's index in the dataset serves as the model column. This holds as long as the grid
    // shows the fields in dataset order, as the fixture sets it up.
    const QModelIndex index = grid->model()->index(row, ds.FieldByName(field)->Index());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    QApplication::processEvents();
  }
};

TEST_F(DBGridMemo, DescriptionsApplyAtTheFirstCellDrawn) {
  open();
  EXPECT_TRUE(grid->FieldsDataApplied);
  EXPECT_EQ(grid->Columns(1)->Title(), "金额");
  EXPECT_EQ(grid->Columns(1)->Width(), 140);
  // Applied once: a width set afterwards stays until the flag is cleared.
  grid->Columns(1)->SetWidth(90);
  grid->viewport()->repaint();
  EXPECT_EQ(grid->Columns(1)->Width(), 90);
  // Clearing the flag is what allows a second pass. The width of 90 set by hand is then replaced
  // by the described 140.
  grid->FieldsDataApplied = false;
  grid->ApplyFieldsData();
  EXPECT_EQ(grid->Columns(1)->Width(), 140);
  // Width code -1 gives 200 pixels in a grid tagged 100; hidden entries are hidden.
  fields[3].DisplayWidth = -1;
  fields[4].Visible = false;
  grid->SetTag(100);
  grid->FieldsDataApplied = false;
  // The entries were changed in the fixture's own array with no second SetFieldsData call, so
  // these checks also need the grid to see later changes to that array.
  grid->ApplyFieldsData();
  EXPECT_EQ(grid->Columns(3)->Width(), 200);
  EXPECT_FALSE(grid->Columns(4)->Visible());
}

TEST_F(DBGridMemo, AccountingCellsShowDigitBoxesAndMemosAreCut) {
  open();
  qz::test::grabToPng(&window, "dbgrid_accounting_memo");
  const QImage image = grid->grab().toImage();
  // Width of one digit box: the digit itself plus 4 pixels. The sample points below are multiples
  // of it counted from the right edge of the cell, so it must match the step the grid draws with.
  const int w = grid->fontMetrics().horizontalAdvance("0") + 4;
  TGridColumn *amount = grid->Columns(1);
  const QRect column = grid->columnRect(amount);
  // visualRect counts from the viewport, but the picture was taken of the whole grid with its
  // headers. The shift by the viewport's position makes the two agree.
  auto cell = [&](int row) {
    const QRect r = grid->visualRect(grid->model()->index(row, 1));
    return r.translated(grid->viewport()->pos());
  };
  const QColor red(255, 0, 0), green(0, 128, 0);
  for (int row = 0; row < 3; ++row) {
    const QRect c = cell(row);
    // The last sample lies one pixel beyond eight boxes. A cell wider than nine boxes keeps that
    // point inside the same cell, away from the neighbouring column.
    ASSERT_GT(c.width(), 9 * w);
    EXPECT_EQ(image.pixelColor(c.right(), c.center().y()), green) << row;
    // Two boxes from the right stand for the decimals, so their left border is the red line. The
    // green line at five boxes comes after three more digits. The lines are expected in the empty
    // third row too.
    EXPECT_EQ(image.pixelColor(c.right() - 2 * w, c.center().y()), red) << row;
    EXPECT_EQ(image.pixelColor(c.right() - 5 * w, c.center().y()), green) << row;
    // Eight boxes: no line left of the eighth.
    EXPECT_NE(image.pixelColor(c.right() - 8 * w - 1, c.center().y()), green) << row;
  }
  Q_UNUSED(column);
  // Looks for red digit pixels inside one box, numbered from 1 at the right. The range leaves out
  // both border lines, otherwise the red decimal line would count as a digit. 1234.5 is written as
  // 1234.50, six digits, so its leading 1 stands in box 6.
  auto redIn = [&](const QRect &c, int box) {
    for (int x = c.right() - box * w + 1; x < c.right() - (box - 1) * w; ++x)
      for (int y = c.top(); y <= c.bottom(); ++y)
        if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 100) return true;
    return false;
  };
  EXPECT_FALSE(redIn(cell(0), 6));  // 1234.5: black digits
  EXPECT_TRUE(redIn(cell(1), 6));   // -1234.5: red digits
  EXPECT_FALSE(redIn(cell(2), 1));  // empty: the boxes only

  const QFontMetrics metrics(grid->font());
  // "abc" would fit into 200 pixels many times over, yet its last character still gives way to the
  // dots. An empty text shows the dots alone.
  EXPECT_EQ(TQZDBGrid::memoCellText("abc", metrics, 200), "ab...");
  EXPECT_EQ(TQZDBGrid::memoCellText("", metrics, 200), "...");
  const QString cut = TQZDBGrid::memoCellText("第一份档案的说明文字，很长很长的一段", metrics, 80);
  EXPECT_TRUE(cut.endsWith("..."));
  EXPECT_LT(metrics.horizontalAdvance(cut.chopped(3)), 80 - metrics.horizontalAdvance("...") - 2);
}

TEST_F(DBGridMemo, AClickOpensTheMemoWindowOnTheField) {
  open();
  click(0, "NOTE");
  ASSERT_TRUE(FormMemo);
  EXPECT_TRUE(FormMemo->isVisible());
  EXPECT_EQ(FormMemo->windowTitle(), "说明");
  EXPECT_EQ(FormMemo->size(), QSize(461, 161));
  EXPECT_TRUE(FormMemo->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(FormMemo->DBMemo1->DataField(), "NOTE");
  EXPECT_EQ(FormMemo->DBMemo1->Text(), "第一份档案的说明文字，很长很长的一段");
  EXPECT_TRUE(FormMemo->DBMemo1->isEnabled());
  EXPECT_FALSE(FormMemo->DBImage1->isVisible());
  qz::test::grabToPng(FormMemo, "dbgrid_memo_window");

  // Another memo column: the dataset goes into editing first, so that typed text is kept.
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  // The window is already open on NOTE and is reused: the same object gets the new title and
  // field.
  click(0, "REMARK");
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  EXPECT_EQ(FormMemo->windowTitle(), "备注");
  EXPECT_EQ(FormMemo->DBMemo1->Text(), "abc");
  // Editing ends here, so that the next click moves to another row from the browse state.
  ds.Cancel();

  // Not editable: shown, but the user cannot type.
  grid->MemoEditable = false;
  click(1, "NOTE");
  EXPECT_FALSE(FormMemo->DBMemo1->isEnabled());
  EXPECT_EQ(FormMemo->DBMemo1->Text(), "abc");

  // A picture: the image instead of the memo.
  click(0, "PHOTO");
  EXPECT_TRUE(FormMemo->DBImage1->isVisible());
  EXPECT_FALSE(FormMemo->DBMemo1->isVisible());
  EXPECT_FALSE(FormMemo->DBImage1->Picture().isNull());

  // Other cells only move the row.
  int clicked = 0;
  grid->OnCellClick = [&](QObject *, TGridColumn *) { ++clicked; };
  click(2, "ID");
  EXPECT_EQ(clicked, 1);
  // Grid rows count from 0 and record numbers from 1, so row 2 is record 3.
  EXPECT_EQ(ds.RecNo(), 3);

  // The dataset closes: the window lets go of it and closes.
  ds.Close();
  QApplication::processEvents();
  EXPECT_FALSE(FormMemo->isVisible());
  // The window is closed but not deleted, so its controls can still be asked. Both must have
  // dropped the data source.
  EXPECT_EQ(FormMemo->DBMemo1->DataSource(), nullptr);
  EXPECT_EQ(FormMemo->DBImage1->DataSource(), nullptr);
}

}  // namespace
