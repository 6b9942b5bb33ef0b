// Per-user grid layouts: widths, order and hidden columns stored in the window's layout table
// and brought back for the same user, other users keeping the default; restoring the default;
// the descriptions' captions and hidden columns; a grid without a window key.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QTest>

#include "platform/db/DataSetModel.h"
#include "tests/library/support/GridTest.h"

namespace {

using qz::test::GridTest;

// Columns come out in this order, so ARCHIVE_RECORD_ID is field 0 and TEXT_FIELD1 field 4.
// archiveFields() lists the same fields in the same order, and the tests rely on that when they
// pair fields[4] with Columns(4).
const QString Sql = QStringLiteral(
    "SELECT ARCHIVE_RECORD_ID, ARCHIVE_ID, ARCHIVE_NAME, NUMBER_FIELD1, TEXT_FIELD1 FROM "
    "QZ_ARCHIVE_MASTER_TABLE");

TFieldsData entry(const QString &name, const QString &caption, int width, bool visible,
                  const QString &footer = QString(), const QString &kind = QStringLiteral("C")) {
  TFieldsData e;
  e.FieldName = name;
  e.Caption = caption;
  e.DisplayWidth = width;
  e.Visible = visible;
  e.FooterText = footer;
  e.Kind = kind;
  return e;
}

// ARCHIVE_RECORD_ID is described as hidden with width 0, so an untouched session sees four columns
// while a recorded layout has five rows. The "@Sum" on the amount matters too: it decides how the
// column behaves once it is narrowed to nothing.
TFieldsDataArray archiveFields() {
  return {entry("ARCHIVE_RECORD_ID", "记录编号", 0, false),
          entry("ARCHIVE_ID", "档案编号", 20, true, "@Count"),
          entry("ARCHIVE_NAME", "档案名称", 40, true),
          entry("NUMBER_FIELD1", "金额", 13, true, "@Sum", "N"),
          entry("TEXT_FIELD1", "备注", 20, true)};
}

// Sessions share nothing but the layout table, so a test shows that something was saved by running
// a further session, or reads the rows through stored().
class GridLayout : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    for (int i = 1; i <= 3; ++i)
      addArchive(QString("A%1").arg(i), QString("档案%1").arg(i), QString::number(i));
  }

  // One window's life: the grid for `user` opens, `work` runs while it is shown, the window
  // is destroyed (the layout saved).
  struct Seen {
    QStringList order;          // visible columns' fields in display order
    QMap<QString, int> widths;  // of visible columns
    QStringList captions;       // of visible columns
  };
  // The columns are noted before `work` runs, so the result tells what was restored at opening,
  // never what `work` changed. To see the effect of a change, run another session for the same
  // user. On return the window is destroyed before the fields and the query, as locals go in
  // reverse order of declaration.
  Seen session(const QString &user, const std::function<void(TQZNDBGrid &)> &work = {}) {
    auto q = query(Sql);
    TFieldsDataArray fields = archiveFields();
    auto shown = showGrid(*q);
    TQZNDBGrid &grid = *shown.grid;
    grid.FormName = "ArchiveForm";
    grid.UserId = user;
    grid.DataBaseName = qz::db::MainDatabaseName;
    grid.LayoutTable = "SYS_ARCHIVE_DBGRID_TABLE";
    grid.SaveOrder = true;
    grid.SetFieldsData(fields);
    grid.SetFooterRowCount(1);
    openLikeTheDataset(*q, grid, fields);
    shown.window->show();
    Seen seen;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
      TGridColumn *c = grid.Columns(i);
      // A column can be out of sight in two ways, not visible or visible with width 0; both are
      // left out of the result.
      if (!c->Visible() || c->Width() == 0) continue;
      seen.order << c->FieldName();
      seen.widths[c->FieldName()] = c->Width();
      seen.captions << c->Title();
    }
    if (work) work(grid);
    grid.SaveLayout();  // as the form companion does when the window is destroyed
    return seen;
  }

  // Sends the event straight to the grid, so the test needs no active window. Taking the focus
  // switches SetColWidthChange on; without it, a resize in `work` is not recorded.
  static void focus(TQZNDBGrid &grid) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&grid, &in);
  }
  // The field's index is the logical section, which resizeSection expects. moveSection expects a
  // visual position instead, so this value serves there only while no section has been moved.
  static int section(TQZNDBGrid &grid, const QString &field) {
    return grid.DataSet()->FieldByName(field)->Index();
  }
  // Sorting by field name fixes the row numbers the tests use: 0 ARCHIVE_ID, 1 ARCHIVE_NAME, 2
  // ARCHIVE_RECORD_ID, 3 NUMBER_FIELD1, 4 TEXT_FIELD1. Within a row, 1 is the width and 2 the
  // order. The user is bound as a parameter, so a key with quotes can be looked up as it is.
  QList<QVariantList> stored(const QString &user) {
    auto st = db().Prepare(
        "SELECT FIELD_NAME, FIELD_WIDTH, FIELD_ORDER, FORM_NAME, DBGRID_NAME FROM "
        "SYS_ARCHIVE_DBGRID_TABLE WHERE USE_ID = :U ORDER BY FIELD_NAME");
    st->bind("U", user);
    QList<QVariantList> rows;
    while (st->step())
      rows << QVariantList{st->value(0), st->value(1), st->value(2), st->value(3), st->value(4)};
    return rows;
  }
};

// Expected widths go through the model's own conversion, so the tests hold no pixel counts that
// would depend on the font.
int px(int characters) { return TDataSetModel::pixelsForCharacters(characters); }

TEST_F(GridLayout, DefaultsComeFromTheDescriptions) {
  const Seen seen = session("001");
  EXPECT_EQ(seen.order,
            QStringList({"ARCHIVE_ID", "ARCHIVE_NAME", "NUMBER_FIELD1", "TEXT_FIELD1"}));
  EXPECT_EQ(seen.captions, QStringList({"档案编号", "档案名称", "金额", "备注"}));
  EXPECT_EQ(seen.widths["ARCHIVE_NAME"], px(40));
  // A window closed without a recorded change writes nothing.
  EXPECT_TRUE(stored("001").isEmpty());
}

TEST_F(GridLayout, AUsersWidthsOrderAndHiddenColumnsComeBackForThatUserOnly) {
  // Taken while the table is still empty, to compare with what user 002 sees at the end.
  const Seen defaults = session("001");
  session("001", [&](TQZNDBGrid &grid) {
    focus(grid);
    // A failed ASSERT leaves only this lambda; the session still saves and returns.
    ASSERT_TRUE(grid.SetColWidthChange);
    QHeaderView *header = grid.horizontalHeader();
    header->resizeSection(section(grid, "ARCHIVE_NAME"), 200);
    // Narrowed to nothing: hidden next time.
    header->resizeSection(section(grid, "TEXT_FIELD1"), 6);
    // The amount becomes the first column.
    header->moveSection(section(grid, "NUMBER_FIELD1"), 0);
  });
  const auto rows = stored("001");
  ASSERT_EQ(rows.size(), 5);  // every column recorded at the first change
  for (const auto &r : rows) {
    EXPECT_EQ(r[3].toString(), "ArchiveForm");
    EXPECT_EQ(r[4].toString(), "DBGrid");
  }
  EXPECT_EQ(rows[1][0].toString(), "ARCHIVE_NAME");
  EXPECT_EQ(rows[1][1].toInt(), 200);
  // Moving the amount from position 3 to 0 pushes the columns before it one to the right: record
  // number 1, archive number 2, name 3. The hidden record number takes up a position as well.
  EXPECT_EQ(rows[1][2].toInt(), 3);
  EXPECT_EQ(rows[3][0].toString(), "NUMBER_FIELD1");
  EXPECT_EQ(rows[3][2].toInt(), 0);
  // The narrow width is stored as it is; the column is hidden only when the next session reads it.
  EXPECT_EQ(rows[4][1].toInt(), 6);

  const Seen again = session("001");
  EXPECT_EQ(again.order, QStringList({"NUMBER_FIELD1", "ARCHIVE_ID", "ARCHIVE_NAME"}));
  // Stored pixels become characters (× 0.13917) and characters pixels again.
  EXPECT_EQ(again.widths["ARCHIVE_NAME"], px(28));
  EXPECT_EQ(again.captions, QStringList({"金额", "档案编号", "档案名称"}));
  // The hidden column's row was deleted when it was hidden; the others stay.
  EXPECT_EQ(stored("001").size(), 4);
  // And a third time the same: nothing drifts.
  EXPECT_EQ(session("001").widths, again.widths);

  // A user without stored rows gets the descriptions' order and widths, whatever user 001 has
  // saved.
  const Seen other = session("002");
  EXPECT_EQ(other.order, defaults.order);
  EXPECT_EQ(other.widths, defaults.widths);
  EXPECT_TRUE(stored("002").isEmpty());
}

TEST_F(GridLayout, WidthsChangedWithoutTheFocusAreNotRecorded) {
  session("001", [&](TQZNDBGrid &grid) {
    // Showing the window must not have switched recording on, or the resize below would prove
    // nothing.
    ASSERT_FALSE(grid.SetColWidthChange);
    grid.horizontalHeader()->resizeSection(section(grid, "ARCHIVE_NAME"), 150);
  });
  EXPECT_TRUE(stored("001").isEmpty());
}

TEST_F(GridLayout, PressingTheHeaderFocusesTheGridSoThatWidthsAreRecorded) {
  session("001", [&](TQZNDBGrid &grid) {
    // Qt hands focus events to widgets of the active window, so the window is made active before
    // the press.
    QApplication::setActiveWindow(grid.window());
    QHeaderView *header = grid.horizontalHeader();
    // The position is relative to the header's viewport, which is also the widget that has to
    // receive the press; 5 pixels further lies inside the section.
    const int x = header->sectionViewportPosition(section(grid, "ARCHIVE_NAME")) + 5;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    ASSERT_TRUE(grid.SetColWidthChange);
    header->resizeSection(section(grid, "ARCHIVE_NAME"), 190);
  });
  EXPECT_EQ(stored("001").size(), 5);
}

TEST_F(GridLayout, RestoringTheDefaultDeletesTheUsersRowsAndSavesNothing) {
  auto change = [&](TQZNDBGrid &grid) {
    focus(grid);
    grid.horizontalHeader()->resizeSection(section(grid, "ARCHIVE_NAME"), 200);
  };
  const Seen defaults = session("001");
  session("001", change);
  session("002", change);
  // Answers are queued beforehand because both messages appear inside RestoreDefaultLayout: first
  // the question, then the request to reopen the window.
  responder().answer("是否恢复默认显示设置 ?", qz::mrYes);
  responder().answer("请关闭窗口后再重新打开", qz::mrOk);
  session("001", [&](TQZNDBGrid &grid) {
    grid.RestoreDefaultLayout();
    EXPECT_TRUE(grid.LayoutReset);
    // With the focus, this resize would normally be recorded and saved at the end of the session.
    // After the reset it must not bring the user's rows back.
    change(grid);
  });
  responder().verifyAllUsed();
  EXPECT_TRUE(stored("001").isEmpty());
  // The rows of user 002 were made by the same change, so the delete is shown to be limited to one
  // user.
  EXPECT_EQ(stored("002").size(), 5);
  EXPECT_EQ(session("001").widths, defaults.widths);

  // Answered No: nothing is deleted.
  responder().answer("是否恢复默认显示设置 ?", qz::mrNo);
  session("002", [&](TQZNDBGrid &grid) { grid.RestoreDefaultLayout(); });
  EXPECT_EQ(stored("002").size(), 5);
}

TEST_F(GridLayout, ResettingForAllUsersDiscardsTheCache) {
  auto change = [&](TQZNDBGrid &grid) {
    focus(grid);
    grid.horizontalHeader()->resizeSection(section(grid, "ARCHIVE_NAME"), 200);
  };
  session("001", change);
  session("002", [&](TQZNDBGrid &grid) {
    // Recording a change first gives the cache something to lose. Were it kept, the save at the
    // end of the session could write the rows back after the reset.
    change(grid);
    grid.ResetLayoutAllUsers();
    EXPECT_EQ(grid.LayoutCache(), nullptr);
    EXPECT_FALSE(grid.LayoutApplied);
    EXPECT_TRUE(grid.LayoutReset);
  });
  EXPECT_TRUE(stored("001").isEmpty());
  EXPECT_TRUE(stored("002").isEmpty());
}

TEST_F(GridLayout, KeysWithQuotesStayValues) {
  // Pasted into the text of a statement, the first quote would end the string literal. Saving five
  // rows and reading them back under the same key shows that the key stays a value both ways.
  const QString user = "o'k'); DELETE FROM SYS_USER_TABLE; --";
  session(user, [&](TQZNDBGrid &grid) {
    focus(grid);
    grid.horizontalHeader()->resizeSection(section(grid, "ARCHIVE_NAME"), 180);
  });
  ASSERT_EQ(stored(user).size(), 5);
  // 180 × 0.13917 = 25.05, so 25 characters.
  EXPECT_EQ(session(user).widths["ARCHIVE_NAME"], px(25));
}

TEST_F(GridLayout, FailuresOfTheDeletesAreReported) {
  auto q = query(Sql);
  TFieldsDataArray fields = archiveFields();
  auto shown = showGrid(*q);
  TQZNDBGrid &grid = *shown.grid;
  grid.FormName = "ArchiveForm";
  grid.UserId = "001";
  grid.DataBaseName = qz::db::MainDatabaseName;
  // Every statement on the layout table now fails, which leads each delete into its error message.
  grid.LayoutTable = "NO_SUCH_TABLE";
  responder().answer("隐藏字段删除过程发生错误", qz::mrOk);
  grid.DeleteFieldLayout("ARCHIVE_NAME");
  responder().answer("是否恢复默认显示设置 ?", qz::mrYes);
  responder().answer("恢复默认显示设置过程发生错误", qz::mrOk);
  grid.RestoreDefaultLayout();
  // A failed delete must not mark the layout as reset.
  EXPECT_FALSE(grid.LayoutReset);
  // A select that fails passes to the caller; the layout still counts as applied.
  grid.SetFieldsData(fields);
  // The query is opened directly, so that the test itself makes the ApplyLayout call that throws.
  q->Open();
  EXPECT_THROW(grid.ApplyLayout(), EDatabaseError);
  EXPECT_TRUE(grid.LayoutApplied);
  responder().verifyAllUsed();
}

TEST_F(GridLayout, WithoutAWindowKeyOnlyTheDescriptionsApply) {
  auto q = query(Sql);
  TFieldsDataArray fields = archiveFields();
  auto shown = showGrid(*q);
  TQZNDBGrid &grid = *shown.grid;
  grid.LayoutTable = "NO_SUCH_TABLE";  // any statement would fail
  grid.DataBaseName = qz::db::MainDatabaseName;
  grid.SetFieldsData(fields);
  // The descriptions are changed before the data set opens, because titles, widths and visibility
  // are applied then. Visible is set to true for field 0, which archiveFields() hides, so that
  // only the width of -2 can be what hides it.
  fields[0].DisplayWidth = -2;
  fields[0].Visible = true;
  fields[4].DisplayWidth = -1;
  openLikeTheDataset(*q, grid, fields);
  // Focus, resize and save together would write rows in a grid with a window key. Here FormName
  // and UserId are unset, and the missing table must not be touched.
  focus(grid);
  grid.horizontalHeader()->resizeSection(1, 300);
  grid.SaveLayout();
  EXPECT_EQ(grid.Columns(1)->Title(), "档案编号");
  EXPECT_FALSE(grid.Columns(0)->Visible());  // -2
  EXPECT_FALSE(grid.Columns(4)->Visible());  // -1
  EXPECT_EQ(grid.Columns(4)->Width(), 0);
  // "@Sum" without a footer field name sums the column's own field.
  EXPECT_EQ(grid.Columns(3)->Footer.ValueType, fvtSum);
  EXPECT_EQ(grid.Columns(3)->Footer.FieldName, "NUMBER_FIELD1");
  EXPECT_EQ(grid.Columns(1)->Footer.ValueType, fvtCount);
}

TEST_F(GridLayout, NarrowedColumnsWithSumsStayWithNoWidth) {
  // Stored rows as an earlier session left them: the amount and the remark narrowed to nothing.
  for (const auto &[name, width] : {std::pair{"ARCHIVE_ID", 140}, std::pair{"ARCHIVE_NAME", 280},
                                    std::pair{"NUMBER_FIELD1", 8}, std::pair{"TEXT_FIELD1", 9}})
    exec(QString("INSERT INTO SYS_ARCHIVE_DBGRID_TABLE (USE_ID, FORM_NAME, DBGRID_NAME, "
                 "FIELD_NAME, FIELD_WIDTH, FIELD_ORDER) VALUES ('001', 'ArchiveForm', 'DBGrid', "
                 "'%1', %2, 0)")
             .arg(name)
             .arg(width));
  auto q = query(Sql);
  TFieldsDataArray fields = archiveFields();
  auto shown = showGrid(*q);
  TQZNDBGrid &grid = *shown.grid;
  // User, form and grid name must match the inserted rows, or the grid would find no layout and
  // show the default widths.
  grid.FormName = "ArchiveForm";
  grid.UserId = "001";
  grid.DataBaseName = qz::db::MainDatabaseName;
  grid.LayoutTable = "SYS_ARCHIVE_DBGRID_TABLE";
  grid.SetFieldsData(fields);
  openLikeTheDataset(*q, grid, fields);
  TGridColumn *amount = grid.ColumnOfField(q->FieldByName("NUMBER_FIELD1"));
  TGridColumn *remark = grid.ColumnOfField(q->FieldByName("TEXT_FIELD1"));
  // Stored widths of 8 and 9 both count as narrowed to nothing. The amount has a "@Sum" footer, so
  // it stays visible with width 0; the remark has no footer and is hidden.
  EXPECT_TRUE(amount->Visible());
  EXPECT_EQ(amount->Width(), 0);
  EXPECT_FALSE(remark->Visible());
}

TEST_F(GridLayout, AGridWithOneColumnAppliesNothing) {
  auto q = query("SELECT ARCHIVE_NAME FROM QZ_ARCHIVE_MASTER_TABLE");
  // In a grid of several columns, -2 would hide the column and the caption would replace the field
  // name. With a single column neither happens, yet the layout counts as applied.
  TFieldsDataArray fields{entry("ARCHIVE_NAME", "档案名称", -2, true)};
  auto shown = showGrid(*q);
  TQZNDBGrid &grid = *shown.grid;
  grid.SetFieldsData(fields);
  q->Open();
  grid.ApplyLayout();
  EXPECT_TRUE(grid.LayoutApplied);
  EXPECT_TRUE(grid.Columns(0)->Visible());
  EXPECT_EQ(grid.Columns(0)->Title(), "ARCHIVE_NAME");
}

}  // namespace
