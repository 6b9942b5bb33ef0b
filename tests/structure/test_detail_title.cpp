// The detail-level title: written into the names of programs 3 and 5 and into the session
// titles, never half of it, and never the name of another program.
#include <gtest/gtest.h>

#include "library/QZGlobals.h"
#include "structure/DetailTitle.h"
#include "tests/structure/support/DetailDefinitionTest.h"

using namespace qz::detailtitle;

namespace {

class DetailTitle : public qz::test::DetailDefinitionTest {
 protected:
  void SetUp() override {
    DetailDefinitionTest::SetUp();
    // As the main window leaves them at start.
    DetailKindName = DefaultTitle;
    DetailQueryTitle = DefaultTitle + QuerySuffix;
    FileQueryTitle = DefaultTitle + FileSuffix;
  }
  QString programName(int id) {
    return scalar(QString("SELECT PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 1 AND "
                          "PROGRAM_ID = %1")
                      .arg(id))
        .toString();
  }
};

TEST_F(DetailTitle, ANewTitleNamesBothProgramsAndTheSession) {
  for (const QString &title : {QString("卷内文件"), QString("O'Brien的资料")}) {
    const TitleRename done = renameDetailTitle(title);
    EXPECT_TRUE(done.QueryRenamed);
    EXPECT_TRUE(done.FileRenamed);
    EXPECT_EQ(programName(3), title + "查询管理");
    EXPECT_EQ(programName(5), title + "电子文档查询");
    EXPECT_EQ(DetailKindName, title);
    EXPECT_EQ(DetailQueryTitle, title + "查询管理");
    EXPECT_EQ(FileQueryTitle, title + "电子文档查询");
  }
  // The other programs keep their names.
  EXPECT_EQ(programName(4), QString("档案电子文档查询管理"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_PROGRAM_TABLE").toInt(), 11);
}

TEST_F(DetailTitle, ProgramThreeWithoutANameKeepsTheTitle) {
  db().Execute(
      "UPDATE SYS_PROGRAM_TABLE SET PROGRAM_NAME = NULL WHERE COMPOSE_ID = 1 AND "
      "PROGRAM_ID = 3");
  const TitleRename done = renameDetailTitle("卷内文件");
  EXPECT_FALSE(done.QueryRenamed);
  // Program 5 is written again with the title that stands.
  EXPECT_TRUE(done.FileRenamed);
  EXPECT_EQ(programName(5), QString("档案明细资料电子文档查询"));
  EXPECT_TRUE(programName(3).isEmpty());
  EXPECT_EQ(DetailKindName, DefaultTitle);
  EXPECT_EQ(DetailQueryTitle, DefaultTitle + QuerySuffix);
  EXPECT_EQ(FileQueryTitle, DefaultTitle + FileSuffix);
}

TEST_F(DetailTitle, ProgramFiveMissingUndoesTheRenameOfProgramThree) {
  db().Execute("DELETE FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 1 AND PROGRAM_ID = 5");
  const TitleRename done = renameDetailTitle("卷内文件");
  EXPECT_FALSE(done.QueryRenamed);
  EXPECT_FALSE(done.FileRenamed);
  EXPECT_EQ(programName(3), QString("档案明细资料查询管理"));
  EXPECT_EQ(DetailKindName, DefaultTitle);
  EXPECT_EQ(DetailQueryTitle, DefaultTitle + QuerySuffix);
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(DetailTitle, ATitleThatRepeatsAnotherProgramsNameIsFound) {
  struct Row {
    const char *title, *conflict;
  };
  const Row rows[] = {{"档案借阅记录", "档案借阅记录查询管理"},
                      {"档案电子文档", "档案电子文档查询管理"},
                      {"档案借阅", ""},      // "档案借阅查询管理" is no program
                      {"档案明细资料", ""},  // its own names
                      {"卷内文件", ""}};
  for (const Row &r : rows)
    EXPECT_EQ(conflictingProgramName(QString::fromUtf8(r.title)), QString::fromUtf8(r.conflict))
        << r.title;
}

}  // namespace
