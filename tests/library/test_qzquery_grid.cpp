// The query dataset with its grid: every save and delete shows in the table and in the grid
// with the footer sums recalculated at once; the grid follows the state; the stored layout read
// before opening; OpenQuery on an open dataset; opening failures.
#include <gtest/gtest.h>

#include <QApplication>

#include "library/QZDBGridUnit.h"
#include "library/QZNDBGridUnit.h"
#include "platform/ui/Tag.h"
#include "tests/library/support/QueryTest.h"

namespace {

using qz::test::QueryTest;

class QueryGrid : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    addArchive("A1", "档案一", 10.5);
    addArchive("A2", "档案二", 20.25);
    q = makeQuery("QZ_ARCHIVE_MASTER_TABLE", "Query");
    q->SetSQLText(
        "SELECT ARCHIVE_RECORD_ID, ARCHIVE_ID, ARCHIVE_NAME, NUMBER_FIELD1, TEXT_FIELD1, "
        "EDIT_NAME FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID");
    qz::test::archiveTexts(*q->UpdateObject());
    fields = {entry("ARCHIVE_RECORD_ID", "记录号", "C"), entry("ARCHIVE_ID", "档案编号", "C"),
              entry("ARCHIVE_NAME", "档案名称", "C"), entry("NUMBER_FIELD1", "数量", "N"),
              entry("TEXT_FIELD1", "文本", "C")};
    fields[3].FooterText = "@Sum";
    grid = new TQZNDBGrid(window.get());
    grid->setObjectName("DBGrid");
    grid->SetDataSource(q->QZDS);
    grid->SetFieldsData(fields);
    grid->FormName = "ArchiveForm";
    grid->UserId = "k";
    grid->DataBaseName = qz::db::MainDatabaseName;
    grid->LayoutTable = "SYS_ARCHIVE_DBGRID_TABLE";
    grid->SetFooterRowCount(1);
    grid->resize(600, 200);
    q->DBNGride = grid;
    q->SetFieldsData(fields);
  }
  static TFieldsData entry(const QString &name, const QString &caption, const QString &kind) {
    TFieldsData f;
    f.FieldName = name;
    f.Caption = caption;
    f.Kind = kind;
    f.Visible = true;
    return f;
  }
  QString sum() { return grid->footerText(grid->ColumnOfField(q->FieldByName("NUMBER_FIELD1"))); }
  QStringList fieldNames() {
    QStringList out;
    for (TField *f : q->FieldList()) out << f->FieldName();
    return out;
  }
  void storeLayout(const QString &field, int width, int order) {
    db().Execute(
        "INSERT INTO SYS_ARCHIVE_DBGRID_TABLE (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME, "
        "FIELD_WIDTH, FIELD_ORDER) VALUES ('k', 'ArchiveForm', 'DBGrid', :F, :W, :O)",
        {{"F", field}, {"W", width}, {"O", order}});
  }

  TFieldsDataArray fields;
  TQZNDBGrid *grid = nullptr;
  TQZQuery *q = nullptr;
};

TEST_F(QueryGrid, SavesAndDeletesShowInTheTableAndTheGrid) {
  q->OpenQuery();
  QApplication::processEvents();
  EXPECT_EQ(sum(), "30.75");
  EXPECT_EQ(grid->dataSetModel()->rowCount(), 2);

  q->AppendRecord();
  EXPECT_FALSE(grid->isEnabled());  // while editing
  q->FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A3");
  q->FieldByName("NUMBER_FIELD1")->SetAsString("4.25");
  q->PostRecord();
  EXPECT_TRUE(q->LastPostOk);
  EXPECT_TRUE(grid->isEnabled());
  EXPECT_EQ(sum(), "35");  // recalculated by the save, not later
  EXPECT_EQ(grid->dataSetModel()->rowCount(), 3);
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 3);

  ASSERT_TRUE(q->Locate("ARCHIVE_RECORD_ID", {"A1"}));
  q->EditRecord();
  q->FieldByName("NUMBER_FIELD1")->SetAsFloat(0.5);
  q->PostRecord();
  EXPECT_EQ(sum(), "25");
  EXPECT_EQ(scalar("SELECT NUMBER_FIELD1 FROM QZ_ARCHIVE_MASTER_TABLE WHERE ARCHIVE_RECORD_ID = "
                   "'A1'")
                .toDouble(),
            0.5);
  EXPECT_EQ(q->FieldByName("ARCHIVE_RECORD_ID")->AsString(), "A1");  // back on the saved row

  ASSERT_TRUE(q->Locate("ARCHIVE_RECORD_ID", {"A2"}));
  q->NoDeleteConfirm = true;
  q->DeleteRecord();
  EXPECT_EQ(sum(), "4.75");
  EXPECT_EQ(grid->dataSetModel()->rowCount(), 2);
  EXPECT_EQ(count("QZ_ARCHIVE_MASTER_TABLE"), 2);

  // A cancelled edit leaves table and sums alone.
  q->EditRecord();
  q->FieldByName("NUMBER_FIELD1")->SetAsFloat(100);
  q->CancelRecord();
  EXPECT_EQ(sum(), "4.75");
  EXPECT_TRUE(grid->isEnabled());

  // A refused save keeps the sums of what is stored.
  q->AppendRecord();
  q->FieldByName("ARCHIVE_RECORD_ID")->SetAsString("A1");
  q->FieldByName("NUMBER_FIELD1")->SetAsFloat(1000);
  responder().answer("数据库主键重复", qz::mrOk);
  q->PostRecord();
  EXPECT_FALSE(q->LastPostOk);
  EXPECT_FALSE(grid->isEnabled());
  q->CancelRecord();
  EXPECT_EQ(sum(), "4.75");
  qz::test::grabToPng(grid, "qzquery_grid_after_saves");
}

TEST_F(QueryGrid, AGridTaggedOneStaysEnabled) {
  qz::setTag(grid, 1);
  q->OpenQuery();
  q->EditRecord();
  EXPECT_TRUE(grid->isEnabled());
  q->CancelRecord();
  qz::setTag(grid, 0);
  q->BatchMode = true;  // a batch edit leaves the grid as it is
  q->EditRecord();
  EXPECT_TRUE(grid->isEnabled());
  q->CancelRecord();
}

TEST_F(QueryGrid, TheStoredLayoutBeforeOpening) {
  // Stored in name order; the column order is another.
  storeLayout("ARCHIVE_NAME", 144, 0);
  storeLayout("ARCHIVE_RECORD_ID", 100, 3);
  storeLayout("NUMBER_FIELD1", 8, 1);
  storeLayout("TEXT_FIELD1", 5, 2);
  grid->SaveOrder = true;
  q->OpenQuery();
  EXPECT_EQ(fields[2].DisplayWidth, 20);  // 144 pixels in characters
  EXPECT_EQ(fields[0].DisplayWidth, 14);
  EXPECT_EQ(fields[3].DisplayWidth, 0);  // narrowed to nothing, but summed: still shown
  EXPECT_TRUE(fields[3].Visible);
  EXPECT_FALSE(fields[4].Visible);  // narrowed to nothing: hidden, its stored row deleted
  EXPECT_EQ(count("SYS_ARCHIVE_DBGRID_TABLE", "FIELD_NAME = 'TEXT_FIELD1'"), 0);
  EXPECT_EQ(count("SYS_ARCHIVE_DBGRID_TABLE"), 3);
  EXPECT_FALSE(fields[1].Visible);  // not in the stored layout
  EXPECT_EQ(grid->LayoutCache()->LayoutNames,
            QStringList({"ARCHIVE_NAME", "NUMBER_FIELD1", "TEXT_FIELD1", "ARCHIVE_RECORD_ID"}));

  // The fields exist before the rows first show: the stored order and the display settings
  // of the descriptions hold from the first open on, and again when it is opened again.
  for (int open = 0; open < 2; ++open) {
    if (open) {
      q->CloseQuery();
      q->OpenQuery();
    }
    EXPECT_EQ(fieldNames().mid(0, 4),
              QStringList({"ARCHIVE_NAME", "NUMBER_FIELD1", "TEXT_FIELD1", "ARCHIVE_RECORD_ID"}));
    TField *number = q->FieldByName("NUMBER_FIELD1");
    EXPECT_EQ(number->DisplayFormat, "0.########");
    EXPECT_EQ(number->DisplayLabel(), "数量");
    EXPECT_TRUE(number->Visible());
    // A description without a width leaves the field visible: the grid hides the column.
    EXPECT_TRUE(q->FieldByName("ARCHIVE_ID")->Visible());
    EXPECT_FALSE(grid->ColumnOfField(q->FieldByName("ARCHIVE_ID"))->Visible());
    EXPECT_FALSE(grid->ColumnOfField(q->FieldByName("TEXT_FIELD1"))->Visible());
    EXPECT_TRUE(grid->ColumnOfField(number)->Visible());
    EXPECT_FALSE(q->FieldByName("EDIT_NAME")->Visible());  // named by no description
    EXPECT_EQ(q->FieldByName("ARCHIVE_NAME")->DisplayWidth(), 20);
  }
}

TEST_F(QueryGrid, AStoredWidthDoesNotShowAColumnTheWindowHides) {
  fields[1].DisplayWidth = -2;
  storeLayout("ARCHIVE_ID", 144, 0);
  storeLayout("ARCHIVE_NAME", 144, 1);
  q->OpenQuery();
  EXPECT_EQ(fields[1].DisplayWidth, -2);
  EXPECT_FALSE(grid->ColumnOfField(q->FieldByName("ARCHIVE_ID"))->Visible());
  EXPECT_EQ(fields[2].DisplayWidth, 20);
}

TEST_F(QueryGrid, OpeningAnOpenDatasetAndOpeningFailures) {
  int scrolls = 0;
  int opens = 0;
  TDataSet *scrolled = nullptr;
  q->AfterScroll = [&](TDataSet *ds) {
    ++scrolls;
    scrolled = ds;
  };
  q->AfterOpen = [&](TDataSet *) { ++opens; };
  TQZQuery *detail = makeQuery("QZ_ARCHIVE_DETAIL_TABLE", "DetailQuery");
  detail->OpenQuery();
  q->QyDetail = detail;
  q->OpenQuery();
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(scrolls, 1);  // once after the open, none while opening
  EXPECT_EQ(scrolled, q);
  EXPECT_FALSE(detail->Active());
  EXPECT_TRUE(grid->LayoutApplied);

  // Open already: not opened again, but the window's AfterScroll and the layout run again.
  fields[2].Caption = "题名";
  q->OpenQuery();
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(scrolls, 2);
  EXPECT_EQ(q->FieldByName("ARCHIVE_NAME")->DisplayLabel(), "题名");
  q->Next();
  EXPECT_EQ(scrolls, 3);  // the window's handler, taken over once, still runs

  grid->SetColWidthChange = true;
  q->CloseQuery();
  EXPECT_FALSE(grid->SetColWidthChange);
  EXPECT_FALSE(q->Active());

  q->SetSQLText("SELECT * FROM NO_SUCH_TABLE");
  responder().answer("数据库操作过程发生错误", qz::mrOk);
  EXPECT_THROW(q->OpenQuery(), EAbort);
  responder().verifyAllUsed();
  EXPECT_FALSE(q->Active());
  EXPECT_FALSE(q->Opening());
  EXPECT_EQ(scrolls, 3);
}

// A dataset whose only grid is the plain data grid: the grid follows the state and applies the
// descriptions again each time the dataset opens.
TEST_F(QueryGrid, ThePlainDataGrid) {
  q->DBNGride = nullptr;
  delete grid;
  auto *plain = new TQZDBGrid(window.get());
  plain->SetDataSource(q->QZDS);
  plain->SetFieldsData(fields);
  q->DBGride = plain;
  q->OpenQuery();
  EXPECT_TRUE(plain->FieldsDataApplied);
  EXPECT_EQ(plain->ColumnOfField(q->FieldByName("ARCHIVE_NAME"))->Title(), "档案名称");
  q->EditRecord();
  EXPECT_FALSE(plain->isEnabled());
  q->CancelRecord();
  EXPECT_TRUE(plain->isEnabled());
  fields[2].Caption = "题名";
  q->CloseQuery();
  q->OpenQuery();
  EXPECT_EQ(plain->ColumnOfField(q->FieldByName("ARCHIVE_NAME"))->Title(), "题名");
  qz::setTag(plain, 1);
  q->AppendRecord();
  EXPECT_TRUE(plain->isEnabled());
  q->CancelRecord();
}

}  // namespace
