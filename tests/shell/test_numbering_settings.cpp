// The numbering and start-up settings window: what it shows from SYS_ID_TABLE, what OK and Esc
// save, and the numbering mode it sets.
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "library/QZFun.h"
#include "library/QZSettingFun.h"
#include "platform/ui/RadioGroup.h"
#include "shell/SetAutoIDFormUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

// Runs the settings window against SYS_ID_TABLE and checks both directions: stored values to
// controls when the window is built, and controls back to stored values when it is left. This list
// fixes the order used throughout: a value's position in a row of expected strings is the position
// of its name here. The tests compare the table through stored() and compare ArchiveNumberingMode
// with the sixth value, so a save has to reach both. Each pass empties the table first, which
// keeps one pass from supplying the values another expects.
const QStringList kSettings = {"档案编号",     "档案明细编号",   "档案借阅编号",
                               "过期未还提醒", "不自动数据备份", "分类编号"};

class NumberingSettingsTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
  }
  // Reads the settings one by one in kSettings order, so a single list comparison covers all six,
  // and index 5 is the numbering mode.
  QStringList stored() {
    QStringList values;
    for (const QString &name : kSettings) values << ReadSetting(name);
    return values;
  }
};

TEST_F(NumberingSettingsTest, AnEmptyDatabaseShowsOnlyTheBackupOnAndTheFirstMode) {
  // Set before the form is built, because the caption of CheckBox2 checked below contains this
  // word.
  DetailKindName = "卷内文件";
  TSetAutoIDForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), QString("编号方式设置窗口"));
  EXPECT_EQ(form.size(), QSize(604, 214));
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  for (QCheckBox *box : {form.CheckBox1, form.CheckBox2, form.CheckBox3, form.CheckBox5})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  // This box is the inverse of its setting, which is stored as "no automatic backup": a missing
  // value or 否 shows it checked, and 是 shows it unchecked.
  EXPECT_TRUE(form.CheckBox4->isChecked());
  EXPECT_EQ(form.CheckBox2->text(), QString("系统自动填写卷内文件编号"));
  EXPECT_EQ(form.RadioGroup1->ItemIndex(), 0);
  EXPECT_EQ(form.RadioGroup1->Items(), (QStringList{"统一档案编号", "按一级档案类别编号",
                                                    "按档案类别编号", "不检查重复编号"}));
  // Two columns: the first two items in the first, the other two beside them.
  EXPECT_EQ(form.RadioGroup1->Button(0)->x(), form.RadioGroup1->Button(1)->x());
  EXPECT_GT(form.RadioGroup1->Button(2)->x(), form.RadioGroup1->Button(0)->x());
  EXPECT_EQ(form.RadioGroup1->Button(2)->y(), form.RadioGroup1->Button(0)->y());
  // Every visible child must lie inside the window. Positions are mapped to form coordinates
  // first, since a nested widget's own position is relative to its parent. The radio group's frame
  // is exempt, but its buttons are still checked.
  for (QWidget *w : form.findChildren<QWidget *>()) {
    if (!w->isVisible() || w == form.RadioGroup1) continue;
    EXPECT_TRUE(form.rect().contains(QRect(w->mapTo(&form, QPoint(0, 0)), w->size())))
        << w->objectName().toStdString();
  }
  qz::test::grabToPng(&form, "set_auto_id_form");
}

TEST_F(NumberingSettingsTest, StoredSettingsAreShownAndOkSavesAllSixInOrder) {
  struct Row {
    QStringList before;  // the six values stored before, '' for none
    QStringList after;   // what OK stores without any change
  } rows[] = {
      {{"", "", "", "", "", ""}, {"否", "否", "否", "否", "否", "0"}},
      {{"是", "否", "是", "是", "是", "2"}, {"是", "否", "是", "是", "是", "2"}},
      {{"否", "是", "否", "否", "否", "3"}, {"否", "是", "否", "否", "否", "3"}},
      // unreadable values show as off and the first mode
      {{"yes", "1", "", "", "x", "9"}, {"否", "否", "否", "否", "否", "0"}},
  };
  for (const Row &row : rows) {
    exec("DELETE FROM SYS_ID_TABLE");
    for (int i = 0; i < kSettings.size(); ++i)
      if (!row.before[i].isEmpty()) SaveSetting(kSettings[i], row.before[i]);
    TSetAutoIDForm form;
    form.show();
    QTest::mouseClick(form.Button_ok, Qt::LeftButton);
    EXPECT_EQ(stored(), row.after) << row.before.join(',').toStdString();
    EXPECT_EQ(form.result(), int(qz::mrOk));
    EXPECT_EQ(ArchiveNumberingMode, row.after[5].toInt());
    // One row for each name, whether OK had to create the rows, as in the first case, or found all
    // six already there, as in the second.
    EXPECT_EQ(GetSqlNumber("QZVeltrumDataBase", "SELECT COUNT(*) FROM SYS_ID_TABLE"), 6.0);
  }
}

TEST_F(NumberingSettingsTest, TheChoicesAreSavedAndEscSavesAsOkDoes) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    // Table and mode are both reset for each key; otherwise the Escape pass would find the values
    // left by the Return pass and succeed without saving anything.
    exec("DELETE FROM SYS_ID_TABLE");
    ArchiveNumberingMode = 0;
    TSetAutoIDForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.CheckBox1->setChecked(true);
    form.CheckBox5->setChecked(true);
    form.CheckBox4->setChecked(false);
    QTest::mouseClick(form.RadioGroup1->Button(1), Qt::LeftButton);
    QTest::keyClick(&form, key);
    EXPECT_FALSE(form.isVisible()) << key;
    // CheckBox1 gives the first 是, CheckBox5 the fourth, the cleared CheckBox4 the fifth, and the
    // second radio button the 1.
    EXPECT_EQ(stored(), (QStringList{"是", "否", "否", "是", "是", "1"})) << key;
    EXPECT_EQ(ArchiveNumberingMode, 1);
  }
}

}  // namespace
