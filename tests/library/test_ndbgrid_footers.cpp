// Grid footers: sums exact to the decimals shown that follow edits, appends and deletes; counts
// of values that are not null; rounding by a rounding mode; accounting digit boxes in footers
// and ruled empty rows; the model under the item model tester while the grid works.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QImage>

#include "library/GridFooterSum.h"
#include "platform/db/FieldText.h"
#include "platform/ui/Tag.h"
#include "tests/library/support/GridTest.h"

namespace {

using qz::test::GridTest;

TEST(FooterSum, SumsStayExactToTheDecimalsOfTheValues) {
  struct Case {
    QVariantList values;
    QString sum;
    int decimals;
  };
  const QList<Case> cases{
      {{0.1, 0.2, 0.3}, "0.6", 1},
      {{1.25, qlonglong(2)}, "3.25", 2},
      {{0.1, 0.2}, "0.3", 1},
      {{-0.1, -0.2, 0.05}, "-0.25", 2},
      // Texts read as money texts: the sign, thousands commas; unreadable ones count as 0.
      {{QString("￥1,234.50"), QString(" 0.5 "), QString("abc"), QString()}, "1235", 2},
      // More than 8 decimals: rounded to 8, halves away from zero.
      {{QString("0.123456785"), QString("-0.000000005")}, "0.12345678", 8},
      // A value whose text is an exponent keeps its value.
      {{1e-5, 1.0}, "1.00001", 5},
      {{QVariant(), QVariant(QMetaType(QMetaType::Double))}, "0", 0},
      {{123456789012.34, 0.01}, "123456789012.35", 2},
  };
  for (const Case &c : cases) {
    qz::FooterSum sum;
    for (const QVariant &v : c.values) sum.add(v);
    EXPECT_EQ(sum.text(), c.sum) << c.sum.toStdString();
    EXPECT_EQ(sum.decimals(), c.decimals) << c.sum.toStdString();
  }
}

TEST(FooterSum, AHundredThousandTenthsCarryNoRemainder) {
  qz::FooterSum sum;
  double plain = 0;
  for (int i = 0; i < 100000; ++i) {
    sum.add(0.1);
    plain += 0.1;
  }
  EXPECT_EQ(sum.text(), "10000");
  // What adding the doubles shows under the numbers' display format.
  EXPECT_EQ(qz::db::formatFloat("0.########", plain), "10000.00000002");
  EXPECT_EQ(sum.count(), 100000);
}

TFieldsDataArray footerFields() {
  TFieldsDataArray f(4);
  f[0].FieldName = "ARCHIVE_ID";
  f[0].Caption = "档案编号";
  f[0].Visible = true;
  f[0].FooterText = "合计";
  f[1].FieldName = "ARCHIVE_NAME";
  f[1].Caption = "档案名称";
  f[1].Visible = true;
  f[1].FooterText = "@Count";
  f[2].FieldName = "NUMBER_FIELD1";
  f[2].Caption = "金额";
  f[2].Kind = "N";
  f[2].Visible = true;
  f[2].FooterText = "@Sum";
  f[3].FieldName = "TEXT_FIELD1";
  f[3].Caption = "数量";
  f[3].Visible = true;
  f[3].FooterText = "@Count";
  f[3].FooterFormat = "0条";
  return f;
}

class GridFooters : public GridTest {
 protected:
  std::unique_ptr<TQuery> q;
  TFieldsDataArray fields = footerFields();
  Shown shown;
  TQZNDBGrid *grid = nullptr;

  void open(const QString &sql =
                "SELECT ARCHIVE_ID, ARCHIVE_NAME, NUMBER_FIELD1, TEXT_FIELD1 "
                "FROM QZ_ARCHIVE_MASTER_TABLE") {
    q = query(sql);
    shown = showGrid(*q);
    grid = shown.grid;
    grid->SetFooterRowCount(1);
    grid->SetShowEmptyRows(true);
    grid->SetFieldsData(fields);
    openLikeTheDataset(*q, *grid, fields);
    settle();
  }
  QString footer(const QString &field) {
    return grid->footerText(grid->ColumnOfField(q->FieldByName(field)));
  }
};

TEST_F(GridFooters, SumsAndCountsFollowEditsAppendsAndDeletes) {
  addArchive("A1", "一", "0.1", "x");
  addArchive("A2", "二", "0.2");
  addArchive("A3", "三", "");
  open();
  EXPECT_EQ(footer("NUMBER_FIELD1"), "0.3");
  EXPECT_EQ(footer("ARCHIVE_NAME"), "3");
  EXPECT_EQ(footer("TEXT_FIELD1"), "1条");
  EXPECT_EQ(footer("ARCHIVE_ID"), "合计");
  EXPECT_EQ(grid->ColumnOfField(q->FieldByName("ARCHIVE_ID"))->Footer.Alignment, taLeftJustify);

  TField *number = q->FieldByName("NUMBER_FIELD1");
  q->Last();
  q->Edit();
  number->SetAsFloat(0.7);
  q->Post();
  settle();
  EXPECT_EQ(footer("NUMBER_FIELD1"), "1");

  q->Append();
  q->FieldByName("ARCHIVE_ID")->SetAsString("A4");
  number->SetAsString("0.05");
  q->Post();
  settle();
  EXPECT_EQ(footer("NUMBER_FIELD1"), "1.05");
  EXPECT_EQ(footer("ARCHIVE_NAME"), "3");  // the new row has no name

  q->First();
  q->Delete();
  settle();
  EXPECT_EQ(footer("NUMBER_FIELD1"), "0.95");
  EXPECT_EQ(footer("TEXT_FIELD1"), "0条");

  // The sum list switched off shows no values; on again, they come back.
  grid->SumList.SetActive(false);
  EXPECT_EQ(footer("NUMBER_FIELD1"), "");
  grid->SumList.SetActive(true);
  EXPECT_EQ(footer("NUMBER_FIELD1"), "0.95");
  q->Close();
  settle();
  EXPECT_EQ(footer("NUMBER_FIELD1"), "");
}

TEST_F(GridFooters, ACountCountsTheValuesThatAreNotNull) {
  for (int i = 1; i <= 5; ++i)
    addArchive(QString("A%1").arg(i), "n", QString::number(i), i <= 2 ? QString("t") : QString());
  open();
  EXPECT_EQ(footer("TEXT_FIELD1"), "2条");
  EXPECT_EQ(footer("NUMBER_FIELD1"), "15");
}

TEST_F(GridFooters, ASumOfAnotherFieldAndAnAverage) {
  addArchive("A1", "一", "1.25");
  addArchive("A2", "二", "2");
  fields[0].FooterText = "@Sum";
  fields[0].FooterFieldName = "NUMBER_FIELD1";
  open();
  EXPECT_EQ(footer("ARCHIVE_ID"), "3.25");
  TGridColumn *name = grid->ColumnOfField(q->FieldByName("ARCHIVE_NAME"));
  name->Footer.ValueType = fvtAvg;
  name->Footer.FieldName = "NUMBER_FIELD1";
  grid->SumList.RecalcAll();
  EXPECT_EQ(grid->footerText(name), "1.625");
}

TEST(FooterRounding, AFooterOfANumberColumnIsRoundedByItsMode) {
  struct Case {
    QString text, decimals, mode, kind, shown;
  };
  const QList<Case> cases{
      {"2.25", "1", "五舍六入", "N", "2.2"}, {"2.26", "1", "五舍六入", "N", "2.3"},
      {"2.24", "1", "三舍四入", "N", "2.3"}, {"2.5", "0", "", "N", "3"},
      {"2.50", "2", "", "N", "2.5"},         {"-2.5", "0", "", "N", "-3"},
      {"1.55", "0.6", "", "N", "1.6"},  // decimals read as a number and rounded
      {"2.57", "", "", "N", "2.57"},    // no decimals: as it is
      {"2.57", "1", "", "C", "2.57"},   // not a number column
      {"合计", "1", "", "N", "合计"},   // texts that are no numbers show as they are
      {"2.57", "x", "", "N", "2.57"},        {"", "1", "", "N", ""},
  };
  for (const Case &c : cases) {
    TFieldsData e;
    e.Decimals = c.decimals;
    e.RoundingMode = c.mode;
    e.Kind = c.kind;
    EXPECT_EQ(TQZNDBGrid::roundedFooterText(&e, c.text), c.shown)
        << c.text.toStdString() << " " << c.decimals.toStdString() << " " << c.mode.toStdString();
  }
}

TEST(DigitBoxes, DigitsAndBoxCounts) {
  bool negative = false;
  EXPECT_EQ(DBGridBase::digitString(1234.5, negative), "123450");
  EXPECT_FALSE(negative);
  EXPECT_EQ(DBGridBase::digitString(-1234.5, negative), "123450");
  EXPECT_TRUE(negative);
  EXPECT_EQ(DBGridBase::digitString(0.005, negative), "001");
  // No more than about one box per 11 pixels of the column.
  EXPECT_EQ(TQZNDBGrid::boxesFor(10, 55), 5);
  EXPECT_EQ(TQZNDBGrid::boxesFor(10, 110), 10);
  EXPECT_EQ(TQZNDBGrid::boxesFor(6, 200), 6);
  EXPECT_EQ(TQZNDBGrid::boxesFor(10, 60), 5);  // 5.45 → 5
}

TEST_F(GridFooters, AccountingFootersAndEmptyRowsShowDigitBoxes) {
  addArchive("A1", "一号档案", "-1000", "x");
  addArchive("A2", "二号档案", "-234.5");
  fields[2].Accounting = true;
  fields[2].DigitCount = 10;
  fields[2].DisplayWidth = 17;  // about 122 pixels: room for 11 boxes
  fields[0].DisplayWidth = 10;
  fields[1].DisplayWidth = 14;
  fields[3].DisplayWidth = 8;
  open();
  shown.window->show();
  settle();
  TGridColumn *amount = grid->ColumnOfField(q->FieldByName("NUMBER_FIELD1"));
  ASSERT_GE(amount->Width(), 110);
  EXPECT_EQ(grid->footerText(amount), "-1234.5");
  const QImage image = grid->grab().toImage();
  qz::test::grabToPng(shown.window.get(), "ndbgrid_footers_digit_boxes");

  const int w = grid->fontMetrics().horizontalAdvance("0") + 4;
  auto lineColour = [&](const QRect &cell, int box) {
    return image.pixelColor(cell.right() - (box - 1) * w, cell.center().y());
  };
  const QColor red(255, 0, 0), green(0, 128, 0), grey(128, 128, 128);
  const QRect f = grid->footerCellRect(amount);
  ASSERT_FALSE(f.isNull());
  // The line right of box 1 green, right of box 3 red (the decimal point), of 6 and 9 green.
  EXPECT_EQ(lineColour(f, 1), green);
  EXPECT_EQ(lineColour(f, 2), grey);
  EXPECT_EQ(lineColour(f, 3), red);
  EXPECT_EQ(lineColour(f, 6), green);
  EXPECT_EQ(lineColour(f, 9), green);
  EXPECT_EQ(lineColour(f, 10), grey);
  EXPECT_NE(lineColour(f, 11), grey);  // ten boxes, not more
  // The negative amount's digits are red: some red in box 1 (its "0") and box 6 (its "1").
  auto hasRed = [&](const QRect &cell, int box) {
    for (int x = cell.right() - box * w + 1; x < cell.right() - (box - 1) * w; ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 100) return true;
    return false;
  };
  EXPECT_TRUE(hasRed(f, 1));
  EXPECT_TRUE(hasRed(f, 6));
  EXPECT_FALSE(hasRed(f, 7));  // a box left of the amount stays empty

  // Ruled empty rows below the two records, with the same boxes and no digits.
  const QRect column = grid->columnRect(amount);
  const int rowTop = column.top() + 4 * grid->rowHeight();
  const QRect empty(column.left(), rowTop, column.width() - 1, grid->rowHeight() - 1);
  EXPECT_EQ(lineColour(empty, 3), red);
  EXPECT_EQ(lineColour(empty, 1), green);
  EXPECT_FALSE(hasRed(empty, 1));
  // Without the switch, nothing is drawn below the records.
  grid->SetShowEmptyRows(false);
  const QImage plain = grid->grab().toImage();
  EXPECT_NE(plain.pixelColor(empty.right() - 2 * w, empty.center().y()), red);
}

TEST_F(GridFooters, TheModelStaysSoundWhileTheGridWorks) {
  for (int i = 1; i <= 40; ++i) addArchive(QString("A%1").arg(i), "n", QString::number(i));
  open();
  QAbstractItemModelTester tester(grid->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  shown.window->show();
  settle();
  grid->horizontalHeader()->moveSection(2, 0);
  q->Last();
  q->Edit();
  q->FieldByName("NUMBER_FIELD1")->SetAsFloat(0.5);
  q->Post();
  q->Delete();
  q->Append();
  q->FieldByName("ARCHIVE_ID")->SetAsString("NEW");
  q->Post();
  settle();
  EXPECT_EQ(grid->Columns(0)->FieldName(), "NUMBER_FIELD1");
  EXPECT_EQ(footer("NUMBER_FIELD1"), QString::number(40 * 41 / 2 - 40));
  q->Close();
  settle();
  EXPECT_EQ(grid->ColumnCount(), 0);
}

}  // namespace

namespace {

using qz::test::GridTest;

class GridCells : public GridTest {};

TEST_F(GridCells, ACellHandlerReadsTheRowBeingDrawnAndColoursIt) {
  for (int i = 1; i <= 6; ++i)
    addArchive(QString("A%1").arg(i), QString("档案%1").arg(i), QString::number(i * 10));
  auto q = query("SELECT ARCHIVE_ID, ARCHIVE_NAME, NUMBER_FIELD1 FROM QZ_ARCHIVE_MASTER_TABLE");
  auto shown = showGrid(*q);
  TQZNDBGrid *grid = shown.grid;
  QStringList seen;
  // Amounts above 30 in yellow, as a list window marks overdue loans.
  grid->OnApplyCellAttr = [&](QObject *sender, TField *field, TCanvas &canvas, TGridDrawState) {
    EXPECT_EQ(sender, grid);
    TField *amount = field->DataSet()->FieldByName("NUMBER_FIELD1");
    if (field->FieldName() == "ARCHIVE_ID") seen << field->AsString();
    if (amount->AsFloat() > 30) canvas.BrushColor = QColor(255, 255, 0);
  };
  q->Open();
  q->FieldByName("ARCHIVE_ID")->SetDisplayWidth(12);
  q->FieldByName("ARCHIVE_NAME")->SetDisplayWidth(20);
  shown.window->show();
  settle();
  const QImage image = grid->grab().toImage();
  qz::test::grabToPng(shown.window.get(), "ndbgrid_cell_attributes");
  for (int row = 0; row < 6; ++row) {
    const QRect cell =
        grid->visualRect(grid->model()->index(row, 0)).translated(grid->viewport()->pos());
    const QColor c = image.pixelColor(cell.left() + 60, cell.top() + 2);
    if (row == 0) continue;  // the current row shows the selection
    EXPECT_EQ(c == QColor(255, 255, 0), row >= 3) << row;
  }
  EXPECT_TRUE(seen.contains("A5"));
  // Drawing moved nothing.
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_EQ(q->FieldByName("ARCHIVE_ID")->AsString(), "A1");
}

TEST_F(GridCells, TheFocusColourAndWidthRecordingFollowTheFocus) {
  addArchive("A1", "一", "1");
  auto q = query("SELECT ARCHIVE_ID, ARCHIVE_NAME FROM QZ_ARCHIVE_MASTER_TABLE");
  auto shown = showGrid(*q);
  TQZNDBGrid *grid = shown.grid;
  grid->SetColor(0x00F0FAFE);
  grid->ColorOnFocus = 0x00F8F7C7;
  grid->FocusColorChange = true;
  q->Open();
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason), out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(grid, &in);
  EXPECT_EQ(grid->Color(), 0x00F8F7C7);
  EXPECT_TRUE(grid->SetColWidthChange);
  QApplication::sendEvent(grid, &out);
  EXPECT_EQ(grid->Color(), 0x00F0FAFE);
  EXPECT_FALSE(grid->SetColWidthChange);
  // Without the switch the colour stays.
  grid->FocusColorChange = false;
  QApplication::sendEvent(grid, &in);
  EXPECT_EQ(grid->Color(), 0x00F0FAFE);
  // The companion finds the colours as properties.
  EXPECT_TRUE(grid->setProperty("ColorOnFocus", 0x00112233));
  EXPECT_EQ(grid->ColorOnFocus, 0x00112233);
  EXPECT_TRUE(grid->setProperty("Tag", 1));
  EXPECT_EQ(qz::tag(grid), 1);
  // Options as the companion gives them: a grid tagged 100 shows neither titles nor lines.
  EXPECT_TRUE(grid->setProperty("Options", int(dgIndicator | dgRowSelect | dgAlwaysShowSelection)));
  EXPECT_TRUE(grid->horizontalHeader()->isHidden());
  EXPECT_FALSE(grid->verticalHeader()->isHidden());
  EXPECT_FALSE(grid->showGrid());
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
}

}  // namespace
