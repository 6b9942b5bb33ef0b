// The data selection window (widths spread to about 102 characters, Enter and F3 confirm, F12
// closes, a double click confirms only with rows), the lending-state window and its picker, and
// the counted open under the progress window.
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "library/FindStatusFormUnit.h"
#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/QZSettingFun.h"
#include "library/QZThreadUnit.h"
#include "library/SelectFormUnit.h"
#include "library/TQZThreadFormUnit.h"
#include "platform/db/DataSet.h"
#include "platform/ui/ScreenCursor.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

TEST_F(ProgramDbTest, SelectionSpreadsTheColumnsToAboutOneHundredAndTwoCharacters) {
  db();
  const struct {
    QList<int> widths;
    QList<int> spread;
  } cases[] = {
      {{30, 20}, {55, 45}},
      {{60, 40, 20}, {40, 30, 15}},
      {{101}, {101}},  // (102 - 101) / 1 - 1 = 0
      // a = round((S - 102) / n - 1) = -1 at S = 102: every field "narrows" by 4a, i.e.
      // grows by 4, as the rule has it.
      {{102}, {106}},
      {{50, 50, 2}, {54, 54, 6}},
  };
  for (const auto &c : cases) {
    QStringList columns;
    for (int i = 0; i < c.widths.size(); ++i) columns << QString("NOTE AS F%1").arg(i);
    TQuery query;
    query.DatabaseName = qz::db::MainDatabaseName;
    query.SetSQLText("SELECT " + columns.join(",") + " FROM QZ_ARCHIVE_TYPE_TABLE");
    query.Open();
    for (int i = 0; i < c.widths.size(); ++i) query.Fields(i)->SetDisplayWidth(c.widths[i]);
    TSelectForm::SpreadDisplayWidths(&query);
    QList<int> got;
    for (int i = 0; i < c.widths.size(); ++i) got << query.Fields(i)->DisplayWidth();
    EXPECT_EQ(got, c.spread) << c.widths.size();
  }
}

class SelectWindowTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    for (const char *name : {"张三", "李四", "王五"})
      db().Execute("INSERT INTO QZ_LEND_NAME_TABLE (LEND_NAME) VALUES (:N)", {{"N", name}});
  }
  // The window as the lookup pickers prepare it.
  std::unique_ptr<TSelectForm> prepared(const QString &sql) {
    auto form = std::make_unique<TSelectForm>();
    form->SetGridColor(EditColor);
    form->Query_Select->DatabaseName = qz::db::MainDatabaseName;
    form->Query_Select->SetSQLText(sql);
    form->Query_Select->Open();
    form->Query_Select->Fields(0)->SetDisplayLabel("借阅人");
    return form;
  }
};

TEST_F(SelectWindowTest, KeysAndDoubleClickConfirmOrClose) {
  auto form = prepared("SELECT LEND_NAME FROM QZ_LEND_NAME_TABLE ORDER BY LEND_NAME");
  // Enter confirms while the grid has the focus; the row chosen is the query's current row.
  responder().onDialog([&](QDialog &d) {
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QString("数据选择窗口"));
    EXPECT_EQ(d.focusWidget(), form->DBGrid);
    EXPECT_EQ(form->DBGrid->model()->headerData(0, Qt::Horizontal).toString(), QString("借阅人"));
    EXPECT_GE(form->DBGrid->horizontalHeader()->height(), form->DBGrid->fontMetrics().height());
    // One field of 20 characters grows to 101.
    EXPECT_EQ(form->Query_Select->Fields(0)->DisplayWidth(), 101);
    QTest::keyClick(form->DBGrid, Qt::Key_Down);
    qz::test::grabToPng(&d, "data_selection");
    QTest::keyClick(form->DBGrid, Qt::Key_Return);
    return d.result();
  });
  EXPECT_EQ(qz::execDialog(*form), qz::mrOk);
  const QString second = form->Query_Select->Fields(0)->AsString();
  EXPECT_EQ(form->Query_Select->RecNo(), 2);

  // F3 confirms, F12 and Esc close with 2, a double click with rows confirms.
  const struct {
    Qt::Key key;
    int result;
  } keys[] = {{Qt::Key_F3, qz::mrOk}, {Qt::Key_F12, qz::mrCancel}, {Qt::Key_Escape, qz::mrCancel}};
  for (const auto &k : keys) {
    responder().onDialog([&](QDialog &d) {
      d.show();
      QTest::keyClick(form->DBGrid, k.key);
      return d.result();
    });
    EXPECT_EQ(qz::execDialog(*form), k.result) << k.key;
  }
  responder().onDialog([&](QDialog &d) {
    d.show();
    form->DBGrid->setCurrentIndex(form->DBGrid->model()->index(2, 0));
    emit form->DBGrid->doubleClicked(form->DBGrid->model()->index(2, 0));
    return d.result();
  });
  EXPECT_EQ(qz::execDialog(*form), qz::mrOk);
  EXPECT_EQ(form->Query_Select->RecNo(), 3);
  EXPECT_NE(form->Query_Select->Fields(0)->AsString(), second);

  // Freeing the window closes the query.
  TQuery *query = form->Query_Select;
  EXPECT_TRUE(query->Active());
  form.reset();
}

TEST_F(SelectWindowTest, DoubleClickOnAnEmptyGridDoesNothing) {
  auto form = prepared("SELECT LEND_NAME FROM QZ_LEND_NAME_TABLE WHERE LEND_NAME = '无人'");
  responder().onDialog([&](QDialog &d) {
    d.show();
    form->DBGrid->doubleClicked(QModelIndex());
    form->DBGridDblClick();
    EXPECT_TRUE(d.isVisible());
    form->Button_Cancel->click();
    return d.result();
  });
  EXPECT_EQ(qz::execDialog(*form), qz::mrCancel);
}

TEST_F(ProgramDbTest, LendingStateWindowAndPicker) {
  // Esc without a state refuses, Esc with a state confirms; OK with "未归还" and an alias.
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TFindStatusForm &>(d);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QString("状态选择窗口"));
    EXPECT_EQ(form.QZComboBox1->ItemIndex(), -1);
    EXPECT_EQ(form.QZComboBox1->Items(), (QStringList{"已归还", "未归还"}));
    EXPECT_EQ(form.QZComboBox1->ColorOnFocus, FocusColor);
    EXPECT_EQ(d.focusWidget(), form.QZComboBox1);
    qz::test::grabToPng(&d, "lending_state");
    responder().answer("必须选择状态", qz::mrOk);
    form.Button_Close->setFocus();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), form.QZComboBox1);
    form.QZComboBox1->SetItemIndex(1);
    QTest::keyClick(&d, Qt::Key_Escape);
    return d.result();
  });
  QString value = "旧", id = "旧条件";
  EXPECT_FALSE(PickLendStatus(value, id, "L"));
  EXPECT_EQ(value, QString("未归还"));
  EXPECT_EQ(id, QString(" (L.RETURN_DATE IS NULL)@"));

  const struct {
    int item;
    const char *alias;
    const char *id;
  } cases[] = {{0, "", " (NOT(RETURN_DATE IS NULL))@"},
               {0, "B", " (NOT(B.RETURN_DATE IS NULL))@"},
               {1, "", " (RETURN_DATE IS NULL)@"}};
  for (const auto &c : cases) {
    responder().onDialog([&](QDialog &d) {
      auto &form = static_cast<TFindStatusForm &>(d);
      d.show();
      form.QZComboBox1->SetItemIndex(c.item);
      form.Button_ok->click();
      return d.result();
    });
    EXPECT_FALSE(PickLendStatus(value, id, c.alias));
    EXPECT_EQ(id, QString(c.id));
  }

  // "关闭" and the title bar change nothing.
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TFindStatusForm &>(d);
    d.show();
    form.QZComboBox1->SetItemIndex(0);
    form.Button_Close->click();
    return d.result();
  });
  responder().onDialog([&](QDialog &d) {
    d.show();
    d.close();
    EXPECT_EQ(d.result(), qz::mrCancel);
    return d.result();
  });
  value = "旧";
  id = "旧条件";
  EXPECT_TRUE(PickLendStatus(value, id));
  EXPECT_TRUE(PickLendStatus(value, id));
  EXPECT_EQ(value, QString("旧"));
  EXPECT_EQ(id, QString("旧条件"));
}

// What the counted open asks of a window's dataset: CloseQuery and OpenQuery.
class FindQuery : public TQuery {
 public:
  void CloseQuery() { Close(); }
  void OpenQuery() { Open(); }
};

TEST_F(ProgramDbTest, CountedOpenShowsProgressAndTellsTheRowsFound) {
  addTree({3, 4});  // 15 categories
  FindQuery query;
  query.DatabaseName = qz::db::MainDatabaseName;
  responder().answer("共找到 12 个符合条件的纪录", qz::mrOk);
  RunFindQuery(&query,
               "SELECT * FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID <> 'G001' ORDER BY "
               "ARCHIVE_TYPE_ID");
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(query.RecNo(), 1);
  EXPECT_EQ(query.FieldByName("ARCHIVE_TYPE_ID")->AsString(), QString("001001"));

  responder().answer("没有找到符合条件的纪录", qz::mrOk);
  RunFindQuery(&query, "SELECT * FROM QZ_ARCHIVE_TYPE_TABLE WHERE PRIOR_ID = '999'");

  // While the dataset opens, the progress window is up with its caption and the wait cursor.
  bool sawWindow = false;
  responder().answer(qz::mrOk);
  RunCountedOpen(&query, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *f = qobject_cast<TThreadForm *>(w); f && f->isVisible())
        sawWindow = f->windowTitle() == QString("正在读取数据，请稍候.....");
    EXPECT_EQ(qz::screenCursor(), qz::ScreenCursor::SQLWait);
    query.Close();
    query.SetSQLText("SELECT * FROM QZ_ARCHIVE_TYPE_TABLE");
    query.Open();
  });
  EXPECT_TRUE(sawWindow);
  EXPECT_EQ(responder().messages().last().text, QString("共找到 15 个符合条件的纪录"));

  // A failing open passes on, with the window gone and the cursor back.
  EXPECT_THROW(RunFindQuery(&query, "SELECT * FROM NO_SUCH_TABLE"), std::exception);
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<TThreadForm *>(w) && w->isVisible());
  EXPECT_EQ(qz::screenCursor(), qz::ScreenCursor::Default);
}

}  // namespace
