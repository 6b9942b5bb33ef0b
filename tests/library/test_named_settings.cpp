// Named settings round trip (a missing one is off or empty), category conditions that select
// exactly a subtree through the SQL translation, category paths (also over a looping parent
// chain), the category picker of the search dialogs, and the module titles.
#include <sqlite3.h>

#include <QPushButton>
#include <QTest>

#include "library/QZSettingFun.h"
#include "library/QZTreeViewUnit.h"
#include "library/SelectArchivesTypeFormUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

const QStringList kSettingNames{"档案编号",       "档案明细编号", "档案借阅编号", "过期未还提醒",
                                "不自动数据备份", "分类编号",     "整页打印",     "提醒字段",
                                "提醒名称",       "提醒天数"};

TEST_F(ProgramDbTest, SettingsRoundTripAndMissingOnesAreOffOrEmpty) {
  db();
  for (const QString &name : kSettingNames) {
    EXPECT_FALSE(IsSettingOn(name)) << name.toStdString();
    EXPECT_EQ(ReadSetting(name), QString()) << name.toStdString();
  }
  ArchiveNumberingMode = 3;
  LoadArchiveNumberingMode();
  EXPECT_EQ(ArchiveNumberingMode, 0);

  // Seven characters, longer than the four the settings were meant for.
  SaveSetting("不自动数据备份", "是");
  EXPECT_TRUE(IsSettingOn("不自动数据备份"));
  SaveSetting("不自动数据备份", "否");
  EXPECT_FALSE(IsSettingOn("不自动数据备份"));
  EXPECT_EQ(ReadSetting("不自动数据备份"), QString("否"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID = '不自动数据备份'").toInt(),
            1);

  // Values of every kind come back as written; only "是" is on.
  const QStringList values{"ARCHIVE_DATE_FIELD20", "到期日期", "30", "O'Brien -- ; DROP TABLE x",
                           "是 "};
  for (const QString &value : values) {
    SaveSetting("提醒字段", value);
    EXPECT_EQ(ReadSetting("提醒字段"), value);
    EXPECT_FALSE(IsSettingOn("提醒字段"));
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_ID_TABLE").toInt(), 2);
  // An empty value reads as empty.
  SaveSetting("提醒名称", "");
  EXPECT_EQ(ReadSetting("提醒名称"), QString());

  // The numbering mode: whole numbers 0 to 3, rounded; anything else is 0.
  const struct {
    const char *stored;
    int mode;
  } modes[] = {{"2", 2}, {"3", 3}, {"1.6", 2}, {"2.5", 2}, {"7", 0}, {"-1", 0}, {"abc", 0}};
  for (const auto &m : modes) {
    SaveSetting("分类编号", m.stored);
    LoadArchiveNumberingMode();
    EXPECT_EQ(ArchiveNumberingMode, m.mode) << m.stored;
  }
}

TEST_F(ProgramDbTest, AFailedSaveIsReportedAndKeepsThePreviousValue) {
  db();
  SaveSetting("整页打印", "是");
  char *error = nullptr;
  ASSERT_EQ(sqlite3_exec(db().handle(),
                         "CREATE TRIGGER refuse BEFORE UPDATE ON SYS_ID_TABLE BEGIN "
                         "SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, &error),
            SQLITE_OK);
  responder().answer("参数保存过程发生错误", qz::mrOk);
  SaveSetting("整页打印", "否");
  EXPECT_TRUE(IsSettingOn("整页打印"));
}

class CategoryConditionTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    addTree({3, 3, 2});  // 001 … 003, 001001 … 003003, 001001001 … 003003002
    // One archive in every category, numbered by it.
    db().StartTransaction();
    const QStringList ids = column("SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_TYPE_TABLE");
    for (const QString &id : ids)
      db().Execute(
          "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID) "
          "VALUES (:R, :T, :A)",
          {{"R", "R" + id}, {"T", id}, {"A", "A" + id}});
    db().Commit();
  }
};

TEST_F(CategoryConditionTest, SubtreeConditionSelectsExactlyItsArchives) {
  EXPECT_EQ(ArchiveTypeCondition("001002", 2),
            QString(" SUBSTRING(ARCHIVE_TYPE_ID  FROM 1  FOR  6) = '001002'"));
  EXPECT_EQ(ArchiveTypeCondition("001", 1, "B"),
            QString(" SUBSTRING(B.ARCHIVE_TYPE_ID  FROM 1  FOR  3) = '001'"));
  EXPECT_EQ(ArchiveTypeCondition("001002", 0), QString());
  EXPECT_EQ(ArchiveTypeConditionOf("001002003"), ArchiveTypeCondition("001002003", 3));
  EXPECT_EQ(ArchiveTypeConditionOf("002", "A"), ArchiveTypeCondition("002", 1, "A"));
  EXPECT_EQ(GetTopLevelTypeId("002003001"), QString("002"));

  const struct {
    const char *id;
    QStringList archives;
  } cases[] = {
      {"002003", {"A002003", "A002003001", "A002003002"}},
      {"003",
       {"A003", "A003001", "A003001001", "A003001002", "A003002", "A003002001", "A003002002",
        "A003003", "A003003001", "A003003002"}},
      {"001001002", {"A001001002"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(column("SELECT ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE WHERE" +
                     ArchiveTypeConditionOf(c.id) + " ORDER BY ARCHIVE_ID"),
              c.archives);
    EXPECT_EQ(column("SELECT A.ARCHIVE_ID FROM QZ_ARCHIVE_MASTER_TABLE A WHERE" +
                     ArchiveTypeConditionOf(c.id, "A") + " ORDER BY A.ARCHIVE_ID"),
              c.archives);
  }
  // The same condition selects the categories of the subtree.
  EXPECT_EQ(column("SELECT ARCHIVE_TYPE_ID FROM QZ_ARCHIVE_TYPE_TABLE WHERE" +
                   ArchiveTypeCondition("001002", 2) + " ORDER BY ARCHIVE_TYPE_ID"),
            (QStringList{"001002", "001002001", "001002002"}));
}

TEST_F(CategoryConditionTest, PathsEndAtTheRootAtARepeatedCodeOrAfterFiveLevels) {
  EXPECT_EQ(GetArchiveTypePath("002"), QString("类002"));
  EXPECT_EQ(GetArchiveTypePath("002003001"), QString("类002 类002003 类002003001"));
  EXPECT_EQ(GetArchiveTypePath("999"), QString());
  // A missing parent leaves its part empty.
  addCategory("009001", "孤儿", "009", 1);
  EXPECT_EQ(GetArchiveTypePath("009001"), QString(" 孤儿"));

  // Damaged tables: a category that is its own parent, and two that are each other's.
  addCategory("777", "自环", "777", 1);
  EXPECT_EQ(GetArchiveTypePath("777"), QString("自环"));
  addCategory("555", "甲", "556", 1);
  addCategory("556", "乙", "555", 1);
  EXPECT_EQ(GetArchiveTypePath("555"), QString("乙 甲"));
  // A chain deeper than the five levels a code can have stops after five names.
  for (int i = 1; i <= 8; ++i)
    addCategory(QString("L%1").arg(i), QString("层%1").arg(i), QString("L%1").arg(i + 1), 1);
  EXPECT_EQ(GetArchiveTypePath("L1"), QString("层5 层4 层3 层2 层1"));
}

TEST_F(CategoryConditionTest, CategoryPickerOfTheSearchDialogs) {
  TSelectArchivesTypeForm picker;
  QString value = "旧值", id = "旧条件";
  // Cancelled: true, nothing changed.
  responder().onDialog([](QDialog &) { return int(qz::mrCancel); });
  EXPECT_TRUE(PickArchiveType(&picker, value, id, "A"));
  EXPECT_EQ(value, QString("旧值"));
  EXPECT_EQ(id, QString("旧条件"));

  responder().onDialog([&](QDialog &d) {
    d.show();
    TQZTreeView *tree = picker.QZTreeView;
    QTreeWidgetItem *first = tree->topLevelItem(0)->child(1);  // 002
    first->setExpanded(true);
    tree->setCurrentItem(first->child(2));  // 002003
    picker.Button_ok->click();
    return d.result();
  });
  EXPECT_FALSE(PickArchiveType(&picker, value, id, "A"));
  EXPECT_EQ(value, QString("类002003"));
  EXPECT_EQ(id, QString(" SUBSTRING(A.ARCHIVE_TYPE_ID  FROM 1  FOR  6) = '002003'"));
}

TEST_F(ProgramDbTest, ModuleTitlesAreReadAndRenamed) {
  db();
  EXPECT_EQ(ReadProgramName(1, 3, "查询管理"), QString("档案明细资料"));
  EXPECT_EQ(ReadProgramName(1, 5, "电子文档查询"), QString("档案明细资料"));
  // Without the suffix: the whole name; a missing row: empty.
  EXPECT_EQ(ReadProgramName(1, 9, "查询管理"), QString("档案借阅管理"));
  EXPECT_EQ(ReadProgramName(9, 9, "查询管理"), QString());

  EXPECT_TRUE(SaveProgramName("卷内'文件", 1, 3, "查询管理"));
  EXPECT_EQ(scalar("SELECT PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 1 AND "
                   "PROGRAM_ID = 3")
                .toString(),
            QString("卷内'文件查询管理"));
  EXPECT_EQ(ReadProgramName(1, 3, "查询管理"), QString("卷内'文件"));
  // A missing row: false, nothing written, nothing shown.
  EXPECT_FALSE(SaveProgramName("卷内文件", 9, 9, "查询管理"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_PROGRAM_TABLE").toInt(), 11);
}

}  // namespace
