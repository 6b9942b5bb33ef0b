// A list window's grid layout as the form companion stores it: the user's column widths are
// written to the window's layout table when the window is freed, after its dataset closed.
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>

#include "library/QZNDBGridUnit.h"
#include "platform/db/DataSource.h"
#include "shell/QZChildUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

class GridLayoutCompanion : public ProgramDbTest {};

// No save method is called here: the rows read back at the end can only come from the teardown.
// Every object is created on form, so the single delete takes down companion, query, source and
// grid together.
TEST_F(GridLayoutCompanion, FreeingTheWindowStoresItsGridsLayout) {
  db();
  for (int i = 1; i <= 3; ++i)
    exec(QString("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_ID, "
                 "ARCHIVE_NAME) VALUES ('R%1', 'A%1', 'N%1')")
             .arg(i));
  auto *form = new QWidget(nullptr, Qt::Window);
  auto *companion = new TQZChild(form);
  companion->DataBaseName = qz::db::MainDatabaseName;
  auto *query = new TQuery(form);
  query->DatabaseName = qz::db::MainDatabaseName;
  query->SetSQLText("SELECT ARCHIVE_ID, ARCHIVE_NAME FROM QZ_ARCHIVE_MASTER_TABLE");
  auto *source = new TDataSource(form);
  source->SetDataSet(query);
  auto *grid = new TQZNDBGrid(form);
  grid->setObjectName("DBGrid1");
  grid->FormName = "ArchiveForm";
  grid->UserId = "001";
  grid->DataBaseName = qz::db::MainDatabaseName;
  grid->LayoutTable = "SYS_ARCHIVE_DBGRID_TABLE";
  grid->SaveOrder = true;
  grid->SetDataSource(source);
  // The form name, user and table that identify the layout are set before the load, and the layout
  // is applied once the open query has given the grid its columns.
  grid->LoadLayout();
  query->Open();
  grid->ApplyLayout();
  form->resize(400, 200);
  form->show();
  QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(grid, &in);
  // Section 1 is the second selected column, ARCHIVE_NAME, which is why its row must come back
  // with 222.
  grid->horizontalHeader()->resizeSection(1, 222);
  delete form;
  auto st = db().Prepare(
      "SELECT FIELD_NAME, FIELD_WIDTH, FIELD_ORDER, DBGRID_NAME FROM SYS_ARCHIVE_DBGRID_TABLE "
      "WHERE USE_ID = '001' AND FORM_NAME = 'ArchiveForm' ORDER BY FIELD_NAME");
  QStringList rows;
  while (st->step())
    rows << QString("%1 %2 %3 %4")
                .arg(st->value(0).toString())
                .arg(st->value(1).toInt())
                .arg(st->value(2).toInt())
                .arg(st->value(3).toString());
  // Stops before rows[1] is read if a row is missing. Sorted by name, ARCHIVE_ID comes first, so
  // rows[1] is ARCHIVE_NAME; its order 1 is a position counted from zero.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1], "ARCHIVE_NAME 222 1 DBGrid1");
}

}  // namespace
