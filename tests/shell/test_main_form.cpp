// The main window's creation and first show: the data folders from the alias path, the clean-up
// of stray table files, the captions and titles, the settings and registry values it reads,
// the automatic backup offer, and the date and overdue-lending reminders with the windows they
// open.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

#include "library/QZSettingFun.h"
#include "platform/core/Clock.h"
#include "platform/core/DateFormats.h"
#include "shell/DatabaseBackup.h"
#include "shell/Passwords.h"
#include "tests/shell/support/MainFormTest.h"

namespace {

using qz::test::MainFormTest;
using qz::test::RecordingWindow;

// Writes one byte unless content is given; the file is closed when f goes out of scope. A failed
// ASSERT leaves only this helper, so the calling test is marked as failed but runs on.
void touch(const QString &path, const QByteArray &content = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
}

// Needs no database, as DataFoldersOf works on the path text. "/inst/./x/../data/" under the temp
// folder is first reduced to "/inst/data", whose parent is "/inst". The root folder is its own
// parent and gives "/DataFile" with a single slash, and an empty alias gives three empty folders,
// not the current directory.
TEST(DataFolders, TheInstallationFolderIsTheParentOfTheDataDirectoryWhateverItsSeparators) {
  struct Row {
    QString alias, databaseDir, dataRootDir, dataFileDir;
  };
  const QString base = QDir::tempPath() + "/inst";
  const QList<Row> rows = {
      {base + "/data", base + "/data", base, base + "/DataFile"},
      {base + "/data/", base + "/data", base, base + "/DataFile"},
      {base + "/data//", base + "/data", base, base + "/DataFile"},
      {base + "/./x/../data/", base + "/data", base, base + "/DataFile"},
      {"/data", "/data", "/", "/DataFile"},
      {"/data/", "/data", "/", "/DataFile"},
      {"/", "/", "/", "/DataFile"},
      {"", "", "", ""},
  };
  for (const Row &row : rows) {
    const TDataFolders folders = DataFoldersOf(row.alias);
    EXPECT_EQ(folders.DatabaseDir, row.databaseDir) << row.alias.toStdString();
    EXPECT_EQ(folders.DataRootDir, row.dataRootDir) << row.alias.toStdString();
    EXPECT_EQ(folders.DataFileDir, row.dataFileDir) << row.alias.toStdString();
  }
}

TEST_F(MainFormTest, CreationCleansStrayTableFilesOfTheInstallationFolderOnly) {
  // The alias ends in a separator: the installation folder is still the data directory's
  // parent, and the data directory's own files are never touched.
  qz::db::setAliasPath(qz::db::MainAlias, dataDir() + "/");
  const QString install = QFileInfo(dataDir()).absolutePath();
  // The extension is matched in any case, so STRAY.DB, STRAY.MB, old.db and Notes.Mb go.
  // SYS_BACK_TABLE.DB is kept in spite of its extension, and STRAY.DB.txt stays because .DB is not
  // its ending.
  for (const char *name : {"STRAY.DB", "STRAY.MB", "old.db", "Notes.Mb", "SYS_BACK_TABLE.DB",
                           "readme.txt", "STRAY.DB.txt"})
    touch(install + "/" + name);
  // Files below the installation folder, here in DataFile and in the data directory, must survive:
  // the clean-up does not descend into subfolders.
  QDir(install).mkpath("DataFile");
  touch(install + "/DataFile/A000000000001");
  for (const char *name : {"ARCHIVE.DB", "ARCHIVE.MB"}) touch(dataDir() + "/" + name);
  run("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME) VALUES ('000001', '市档案馆')");

  create();
  EXPECT_EQ(DatabaseDir, dataDir());
  EXPECT_EQ(DataRootDir, install);
  QStringList left = QDir(install).entryList(QDir::Files, QDir::Name);
  // The comparison covers the whole folder, so it fails both for a stray file left behind and for
  // a file removed by mistake.
  EXPECT_EQ(left, (QStringList{"STRAY.DB.txt", "SYS_BACK_TABLE.DB", "readme.txt"}));
  EXPECT_TRUE(QFile::exists(install + "/DataFile/A000000000001"));
  EXPECT_TRUE(QFile::exists(dataDir() + "/ARCHIVE.DB"));
  EXPECT_TRUE(QFile::exists(dataDir() + "/ARCHIVE.MB"));
  // The database is whole and still answers.
  EXPECT_TRUE(QFile::exists(dataDir() + "/" + qz::db::DatabaseFileName));
  EXPECT_EQ(CompanyName, QString("市档案馆"));
}

TEST_F(MainFormTest, AnAliasOutsideTheProgramsFolderCleansNothing) {
  // The folder above a data directory elsewhere belongs to the user, not to the program.
  const QString elsewhere = tempPath() + "/elsewhere/data";
  QDir().mkpath(elsewhere);
  touch(tempPath() + "/elsewhere/USER.DB");
  // The old data module is destroyed before the alias changes and a new one is made afterwards, so
  // that the window is created on a data module belonging to the new path.
  dm_.reset();
  qz::db::setAliasPath(qz::db::MainAlias, elsewhere);
  dm_ = std::make_unique<TDM>();
  create();
  EXPECT_EQ(DatabaseDir, elsewhere);
  EXPECT_EQ(DataRootDir, tempPath() + "/elsewhere");
  EXPECT_TRUE(QFile::exists(tempPath() + "/elsewhere/USER.DB"));
}

TEST_F(MainFormTest, CreationPreparesTheSessionCaptionsAndTitles) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  // Separator and date format are deliberately set to other values first, so the checks after
  // creation prove that the window sets them itself and does not rely on what it finds.
  qz::dates::settings().separator = QLatin1Char('/');
  qz::dates::settings().shortDateFormat = "dd/mm/yyyy";
  run("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME) VALUES ('000001', '市档案馆')");
  // The numbers 1 and 3 are the COMPOSE_ID and PROGRAM_ID of the row. The kind name and the ending
  // are given separately and come back joined: 卷内文件 and 查询管理 make the title 卷内文件查询管理.
  ASSERT_TRUE(SaveProgramName("卷内文件", 1, 3, "查询管理"));
  ASSERT_TRUE(SaveProgramName("卷内文件", 1, 5, "电子文档查询"));
  setSetting("分类编号", "2");

  TMainForm &form = create();
  EXPECT_EQ(qz::dates::settings().separator, QChar('-'));
  EXPECT_EQ(qz::dates::settings().shortDateFormat, QString("yyyy-mm-dd"));
  EXPECT_EQ(qz::dates::settings().twoDigitYearWindow, 70);
  EXPECT_EQ(TempDir, GetTempDir());
  EXPECT_EQ(TodayText, QString("2024-03-05"));
  EXPECT_EQ(form.windowTitle(), QString("市档案馆档案管理系统"));
  EXPECT_EQ(form.StatusPanel1->text(), QString("2024年03月05日"));
  EXPECT_EQ(form.StatusPanel0->text(), TMainForm::MakerLine());
  EXPECT_EQ(MainClientWidth, form.width());
  EXPECT_EQ(MainClientHeight, form.height());

  EXPECT_EQ(DetailKindName, QString("卷内文件"));
  EXPECT_EQ(DetailQueryTitle, QString("卷内文件查询管理"));
  EXPECT_EQ(FileQueryTitle, QString("卷内文件电子文档查询"));
  EXPECT_EQ(form.N1->text(), QString("卷内文件查询管理"));
  EXPECT_EQ(form.Label43->text(), QString("卷内文件查询管理"));
  EXPECT_EQ(form.N32->text(), QString("卷内文件电子文档查询"));
  // This label carries the file query title with 管理 added, while the menu item N32 shows the title
  // alone.
  EXPECT_EQ(form.Label2->text(), QString("卷内文件电子文档查询管理"));
  EXPECT_EQ(form.ToolButton5->toolTip(), QString("卷内文件查询管理"));
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("ARCHIVE_ID")], QString("档案编号"));
  EXPECT_EQ(MasterFieldCaptions[MasterCaptionIndex("ARCHIVE_NAME")], QString("档案名称"));
  EXPECT_EQ(ArchiveNumberingMode, 2);

  // The help command opens the program's own page.
  QFile help(HelpFileName);
  ASSERT_TRUE(help.open(QIODevice::ReadOnly)) << HelpFileName.toStdString();
  const QString page = QString::fromUtf8(help.readAll());
  EXPECT_TRUE(page.contains("档案管理系统 帮助"));
  // It tells what a new installation's initial password is, and that the administrator sets it.
  EXPECT_TRUE(page.contains("新安装的系统中初始口令是 <code>" +
                            qz::passwords::DefaultInitialPassword + "</code>"));
  EXPECT_TRUE(page.contains("“初始口令”按钮"));
  EXPECT_TRUE(HelpFileName.startsWith(qz::paths::installDir() + "/"));

  // The framework of the child windows is on, with the fourth menu item as "打开的窗口".
  EXPECT_EQ(form.QZMain->DataBaseName, QString("QZVeltrumDataBase"));
  EXPECT_EQ(form.QZMain->OpenWindowsItem(), form.OpenWindowsItem);
  EXPECT_FALSE(form.QZMain->IsHidePanel);
  EXPECT_FALSE(form.QZMain->HideToolBar);
  EXPECT_EQ(form.QZMain->ImageFile, QString("VIDerozura"));
}

TEST_F(MainFormTest, AnEmptyDetailTitleFallsBackToTheDefault) {
  // Only the name of program 3 is emptied, yet all three texts change, because the query titles
  // are built on the detail kind name and so take over its default.
  run("UPDATE SYS_PROGRAM_TABLE SET PROGRAM_NAME = NULL WHERE COMPOSE_ID = 1 AND PROGRAM_ID = 3");
  create();
  EXPECT_EQ(DetailKindName, QString("档案明细资料"));
  EXPECT_EQ(DetailQueryTitle, QString("档案明细资料查询管理"));
  EXPECT_EQ(FileQueryTitle, QString("档案明细资料电子文档查询"));
}

TEST_F(MainFormTest, TheReminderSettingsAreReadAtCreation) {
  struct Row {
    const char *field;
    const char *days;
    QString expectedField;
    int expectedDays;
  };
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text that is no number gives
  // 0, a thousands comma is accepted, and 1e30 is held at 10000000. With the field set to 否 or
  // empty the reminder is off, and the days stay 0 although 7 is stored.
  const QList<Row> rows = {
      {"DATE_FIELD2", "7", "DATE_FIELD2", 7},
      {"DATE_FIELD1", "2.5", "DATE_FIELD1", 2},
      {"DATE_FIELD1", "3.5", "DATE_FIELD1", 4},
      {"DATE_FIELD1", "三天", "DATE_FIELD1", 0},
      {"DATE_FIELD1", "1,000", "DATE_FIELD1", 1000},
      {"DATE_FIELD1", "1e30", "DATE_FIELD1", 10000000},
      {"否", "7", "", 0},
      {"", "7", "", 0},
  };
  for (const Row &row : rows) {
    // The value is a global. Without this reset the 10000000 of an earlier row could still stand
    // there when the rows with the reminder off expect 0.
    ReminderDays = 0;
    setSetting("提醒字段", row.field);
    setSetting("提醒天数", row.days);
    create();
    EXPECT_EQ(ReminderFieldName, row.expectedField) << row.field << " " << row.days;
    EXPECT_EQ(ReminderDays, row.expectedDays) << row.field << " " << row.days;
    // Destroys the window so that the next round creates a new one, since the settings are read at
    // creation only.
    main_.reset();
  }
}

TEST_F(MainFormTest, TheStoredColourAndPictureAreApplied) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 200));
  const QString file = tempPath() + "/wall.jpg";
  ASSERT_TRUE(picture.save(file));
  setRegistry("VIDerozura", file);
  // The colour is stored as the decimal text of the number, and toQColor gives the expected value
  // for the same number, so the test does not depend on the order of the colour's parts.
  setRegistry("VIDerozuraColor", QString::number(0x00336699));
  TMainForm &form = create();
  EXPECT_EQ(form.Panel1->palette().color(QPalette::Window), toQColor(0x00336699));
  EXPECT_FALSE(form.Image1->isHidden());
  EXPECT_FALSE(form.Image1->pixmap().isNull());
  main_.reset();

  // A colour that is no number and a picture that is gone are ignored.
  setRegistry("VIDerozuraColor", "blue");
  QFile::remove(file);
  TMainForm &again = create();
  // Compares with the colour of the first window: an unreadable value must leave the panel with
  // some other colour, not the one applied before.
  EXPECT_NE(again.Panel1->palette().color(QPalette::Window), toQColor(0x00336699));
  EXPECT_TRUE(again.Image1->isHidden());
}

TEST_F(MainFormTest, TheBackupOfferComesUnlessSwitchedOffOrAfterTheEnrolment) {
  struct Row {
    const char *setting;  // nullptr: never saved
    bool enrolment;
    bool offered;
  };
  // An absent setting, 否 and an empty text all mean that the offer is made; only 是 switches it
  // off. A start from the enrolment suppresses it whatever the setting says.
  const QList<Row> rows = {
      {nullptr, false, true}, {"否", false, true},    {"", false, true},
      {"是", false, false},   {nullptr, true, false}, {"否", true, false},
  };
  for (const Row &row : rows) {
    // Removes the row left by the previous round; otherwise the nullptr rows, which stand for a
    // setting never saved, would still find one.
    run("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '不自动数据备份'");
    if (row.setting) setSetting("不自动数据备份", row.setting);
    StartedByEnrolment = row.enrolment;
    if (row.offered) responder().answer("是否备份数据 ?", qz::mrNo);
    // The messages add up over the rounds, so each round is judged by the difference and not by
    // the total.
    const qsizetype before = responder().messages().size();
    createAndShow();
    responder().verifyAllUsed();
    EXPECT_EQ(responder().messages().size() - before, row.offered ? 1 : 0)
        << (row.setting ? row.setting : "(none)") << " " << row.enrolment;
    main_.reset();
    // The flag is global and has to be put back, or the tests that run later in this process would
    // get no backup offer.
    StartedByEnrolment = false;
  }
}

TEST_F(MainFormTest, AYesToTheOfferBacksUpIntoTheStoredFolderAndTheRemindersFollow) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
  run("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME) VALUES ('000001', '市档案馆')");
  // Deleting the switch brings the offer back. The lending reminder is set up as well, with its
  // right, its window and one loan due on 2024-03-01, so that a question follows the backup.
  run("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '不自动数据备份'");
  setSetting("过期未还提醒", "是");
  grantBrowse(1, 6);
  installRecordingWindow("QueryArchiveLendForm");
  run("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID) VALUES ('A1', "
      "'001')");
  run("INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, RETURN_LIMIT_DATE) VALUES "
      "('L1', 'A1', '2024-03-01')");
  const QString folder = tempPath() + "/backups";
  QDir().mkpath(folder);
  // The folder is stored with a separator at its end, while the expected file name has just one
  // between folder and name, so the two must not be joined blindly.
  setRegistry(DatabaseBackup::backupFolderValueName(), folder + "/");
  // The name is made of the company name, a fixed middle part, and the date and time. 14:07 is
  // written as 14.07, since a colon is not allowed in Windows file names.
  const QString file = folder + "/市档案馆vovovoz2024-03-05 14.07备份文件";

  // The answers are queued in the order in which the messages appear: the offer, the report with
  // the full file path, then the reminder.
  responder().answer("是否备份数据 ?", qz::mrYes);
  responder().answer("数据库成功备份到：" + file, qz::mrOk);
  responder().answer(
      "今天日期：2024年03月05日\r\n有 1 个借阅档案过借阅期限未归还,是否显示这些借阅档案资料 ?",
      qz::mrNo);
  createAndShow();
  EXPECT_TRUE(QFileInfo(file).size() > 0);
}

// --- the date reminder ----------------------------------------------------------------------

class DateReminderTest : public MainFormTest {
 protected:
  // Only DATE_FIELD1 has both a definition and a caption. DATE_FIELD2 has no definition and
  // DATE_FIELD3 no caption, which the test of the missing reminders relies on.
  void SetUp() override {
    MainFormTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    installRecordingWindow("ArchiveForm");
    grantBrowse(1, 2);
    run("INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
        "FIELD_ORDER) VALUES ('DATE_FIELD1', '保管期限', 'Date', 3)");
    run("INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, "
        "FIELD_ORDER) VALUES ('DATE_FIELD3', NULL, 'Date', 5)");
    // Reminder dates from two days before to four days after today, and one without a date.
    int n = 0;
    for (const char *date : {"2024-03-03", "2024-03-04", "2024-03-05", "2024-03-06", "2024-03-07",
                             "2024-03-08", "2024-03-09"}) {
      // Archives A1 to A7 carry the same date in all three columns, so a column that brings no
      // reminder cannot be explained by a lack of due dates.
      run(QStringLiteral("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, "
                         "ARCHIVE_TYPE_ID, DATE_FIELD1, DATE_FIELD2, DATE_FIELD3) VALUES "
                         "('A%1', '001', '%2', '%2', '%2')")
              .arg(++n)
              .arg(date));
    }
    run("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID) VALUES ('A0', "
        "'001')");
  }
  // Only stores the two settings. The window reads them when it is created, so this has to come
  // before createAndShow.
  void remind(const char *field, const char *days) {
    setSetting("提醒字段", field);
    setSetting("提醒天数", days);
  }
  // The caption 保管期限 in the text is that of DATE_FIELD1, so this question fits only reminders on
  // that column.
  static QString question(int count) {
    return QStringLiteral("有 %1 个档案的保管期限到了设定的提醒日\r\n是否去看看这些档案 ?")
        .arg(count);
  }
};

TEST_F(DateReminderTest, CountsTheArchivesWhoseDateIsDueWithinTheSetDays) {
  struct Row {
    const char *days;
    int count;
  };
  // Days 0 counts today and earlier; the archive without a date never counts.
  for (const Row &row : QList<Row>{{"0", 3}, {"1", 4}, {"3", 6}, {"-1", 2}, {"30", 7}}) {
    // The limit is today plus the days, and that day itself counts: 3 gives 2024-03-08, which
    // covers the six dates from 03 to 08, and -1 gives 2024-03-04, which leaves two.
    remind("DATE_FIELD1", row.days);
    responder().answer(question(row.count), qz::mrNo);
    createAndShow();
    responder().verifyAllUsed();
    main_.reset();
  }
  // A limit past the last year of the calendar counts every date.
  remind("DATE_FIELD1", "9999999");
  responder().answer(question(7), qz::mrNo);
  createAndShow();
  responder().verifyAllUsed();
  main_.reset();
  // No archive is due.
  for (const char *days : {"-3", "-9999999"}) {
    // Three days back is 2024-03-02, one day before the earliest date, so the count is 0 and no
    // question may appear.
    remind("DATE_FIELD1", days);
    const qsizetype before = responder().messages().size();
    createAndShow();
    EXPECT_EQ(responder().messages().size(), before) << days;
    main_.reset();
  }
}

TEST_F(DateReminderTest, NoReminderWithoutAFieldACaptionOrTheBrowseRight) {
  struct Row {
    const char *field;
    const char *why;
  };
  // With three days set, a usable column would have six archives due, so silence in a row comes
  // from the field alone. The last entry is a piece of a condition instead of a column name, and
  // it too must lead to no question.
  const QList<Row> rows = {
      {"否", "switched off"},
      {"", "an empty setting"},
      {"DATE_FIELD2", "a column without a definition"},
      {"DATE_FIELD3", "a definition without a caption"},
      {"TEXT_FIELD1", "no date column"},
      {"DATE_FIELD1 IS NULL) OR (1=1", "no column at all"},
  };
  for (const Row &row : rows) {
    remind(row.field, "3");
    createAndShow();
    EXPECT_TRUE(responder().texts().isEmpty()) << row.why;
    main_.reset();
  }
  run("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '提醒字段'");
  createAndShow();
  EXPECT_TRUE(responder().texts().isEmpty()) << "a setting never saved";
  main_.reset();

  // A valid field is set again first, so that the missing right is the only reason left for the
  // silence.
  remind("DATE_FIELD1", "3");
  run("DELETE FROM SYS_RIGHT_TABLE");
  createAndShow();
  EXPECT_TRUE(responder().texts().isEmpty()) << "no browse right";
}

TEST_F(DateReminderTest, AYesOpensTheArchiveBrowserWithThePresetConditionRegisteredUnderItsMenu) {
  remind("DATE_FIELD1", "2");
  responder().answer(question(5), qz::mrYes);
  createAndShow();
  ASSERT_EQ(made_.size(), 1);
  RecordingWindow *window = made_.first();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->Preset.UsePresetCondition);
  // Two days after 2024-03-05 is 03-07, written month first in the condition. Archives without a
  // date are excluded explicitly, and five of the dates lie within the limit.
  EXPECT_EQ(window->Preset.PresetCondition,
            QString("((NOT(DATE_FIELD1 IS NULL)) AND (DATE_FIELD1 <= '03/07/2024'))"));
  EXPECT_EQ(window->Preset.PresetConditionCaption,
            QString("查找条件：(保管期限 - 2024年03月05日) 小于等于 2"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->QZChild->NotTopShow);
  // The window is registered as if its own menu command had opened it; the checks below rely on
  // this when the entry finds the window again.
  EXPECT_EQ(main_->FormVariable("ArchiveForm"), window);
  EXPECT_EQ(openWindowEntries(), QStringList{"档案资料录入编辑管理"});
  // The preset selects exactly the rows the reminder counted.
  EXPECT_EQ(
      GetSqlNumber("QZVeltrumDataBase", "SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE WHERE " +
                                            window->Preset.PresetCondition),
      5);
  // Its entry under "打开的窗口" runs the menu command: the same window comes to the front.
  window->showMinimized();
  main_->QZMain->OpenWindowsItem()->menu()->actions().first()->trigger();
  EXPECT_FALSE(window->isMinimized());
  // Still one window made: the entry brought back the existing one and did not create a second.
  EXPECT_EQ(made_.size(), 1);
}

TEST_F(DateReminderTest, BeforeTheBrowserIsInstalledNothingIsAsked) {
  // An empty factory replaces the one installed in SetUp. Three archives are due with 0 days, so
  // only the missing window keeps the question away.
  InstallFunctionWindow("ArchiveForm", {});
  remind("DATE_FIELD1", "0");
  createAndShow();
  EXPECT_TRUE(responder().texts().isEmpty());
  EXPECT_TRUE(main_->QZMain->Children().isEmpty());
}

// --- the overdue-lending reminder -----------------------------------------------------------

class OverdueReminderTest : public MainFormTest {
 protected:
  // Sets up all that the reminder needs, namely the switch, the browse right, the window and the
  // loans, so each test below takes away or adds just what it is about.
  void SetUp() override {
    MainFormTest::SetUp();
    qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    installRecordingWindow("QueryArchiveLendForm");
    setSetting("过期未还提醒", "是");
    grantBrowse(1, 6);
    for (const char *id : {"A1", "A2"})
      run(QStringLiteral("INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, "
                         "ARCHIVE_TYPE_ID) VALUES ('%1', '001')")
              .arg(id));
    struct Loan {
      const char *id, *archive, *limit, *returned;
    };
    // Only L1 and L2 count. Each of the other loans fails a single condition, so a wrong count
    // points to the rule that was broken.
    const QList<Loan> loans = {
        {"L1", "A1", "2024-03-04", nullptr},       // overdue
        {"L2", "A2", "2023-12-31", nullptr},       // overdue
        {"L3", "A1", "2024-03-05", nullptr},       // due today: not yet overdue
        {"L4", "A1", "2024-03-20", nullptr},       // not due
        {"L5", "A2", "2024-03-01", "2024-03-02"},  // returned
        {"L6", "A9", "2024-03-01", nullptr},       // its archive was deleted
        {"L7", "A2", nullptr, nullptr},            // no due date
    };
    // The last two places have no quotes in the statement, because they take either a quoted date
    // or the bare word NULL; quoting them there would store the text 'NULL'.
    for (const Loan &l : loans)
      run(QStringLiteral("INSERT INTO QZ_ARCHIVE_LEND_TABLE (LEND_ID, ARCHIVE_RECORD_ID, "
                         "RETURN_LIMIT_DATE, RETURN_DATE) VALUES ('%1', '%2', %3, %4)")
              .arg(l.id, l.archive, l.limit ? QuotedStr(l.limit) : "NULL",
                   l.returned ? QuotedStr(l.returned) : "NULL"));
  }
  const QString question =
      "今天日期：2024年03月05日\r\n有 2 个借阅档案过借阅期限未归还,是否显示这些借阅档案资料 ?";
};

TEST_F(OverdueReminderTest, CountsTheLoansNotReturnedPastTheirDueDateOfArchivesThatExist) {
  responder().answer(question, qz::mrNo);
  createAndShow();
}

TEST_F(OverdueReminderTest, NoReminderWhenSwitchedOffOrWithoutTheBrowseRight) {
  for (const char *value : {"否", ""}) {
    setSetting("过期未还提醒", value);
    createAndShow();
    EXPECT_TRUE(responder().texts().isEmpty()) << value;
    main_.reset();
  }
  // The reminder is switched on again before the right is taken away, so the second half tests the
  // right alone. Here the row stays and its value becomes 否, unlike the date reminder's test,
  // which deletes the rows.
  setSetting("过期未还提醒", "是");
  run("UPDATE SYS_RIGHT_TABLE SET BROWSE_RIGHT = '否'");
  createAndShow();
  EXPECT_TRUE(responder().texts().isEmpty());
}

TEST_F(OverdueReminderTest, AYesOpensTheLendingQueryWithTheOverdueCondition) {
  responder().answer(question, qz::mrYes);
  createAndShow();
  ASSERT_EQ(made_.size(), 1);
  // The comparison is strict and uses today's date, month first, so a loan due today is not
  // listed, in line with the count in the question.
  EXPECT_EQ(made_.first()->Preset.PresetCondition,
            QString("(A.RETURN_DATE IS NULL) AND (A.RETURN_LIMIT_DATE < '03/05/2024')"));
  EXPECT_EQ(openWindowEntries(), QStringList{"档案借阅记录查询管理"});
  EXPECT_EQ(main_->FormVariable("QueryArchiveLendForm"), made_.first());
}

TEST_F(OverdueReminderTest, BeforeTheLendingQueryIsInstalledNothingIsAsked) {
  // The loans, the switch and the right from SetUp are still in place, so only the missing window
  // explains that nothing is asked.
  InstallFunctionWindow("QueryArchiveLendForm", {});
  createAndShow();
  EXPECT_TRUE(responder().texts().isEmpty());
}

// Three questions compete at one start. The queued answers fix their order: the backup offer, the
// date reminder, then the overdue loans, each still asked after a No to the one before.
TEST_F(OverdueReminderTest, BothRemindersComeInTurnAfterTheBackupOffer) {
  installRecordingWindow("ArchiveForm");
  grantBrowse(1, 2);
  run("INSERT INTO SYS_ARCHIVE_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME) VALUES "
      "('DATE_FIELD4', '到期日期')");
  // Without a WHERE clause both archives get today's date, which with 0 days gives the 2 in the
  // expected question.
  run("UPDATE QZ_ARCHIVE_MASTER_TABLE SET DATE_FIELD4 = '2024-03-05'");
  setSetting("提醒字段", "DATE_FIELD4");
  setSetting("提醒天数", "0");
  run("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '不自动数据备份'");
  responder().answer("是否备份数据 ?", qz::mrNo);
  responder().answer("有 2 个档案的到期日期到了设定的提醒日\r\n是否去看看这些档案 ?", qz::mrNo);
  responder().answer(question, qz::mrNo);
  createAndShow();
}

// --- the window as a user sees it -----------------------------------------------------------

TEST_F(MainFormTest, TheMainWindowAfterTheLoginShowsTheCompanysCaption) {
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
  run("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME) VALUES ('000001', '市档案馆')");
  TMainForm &form = createAndShow(QSize(1366, 768));
  EXPECT_EQ(form.windowTitle(), QString("市档案馆档案管理系统"));
  EXPECT_EQ(form.TitleLabel->text(), QString("市档案馆档案管理系统"));
  // Activated, it says so to the session.
  form.activateWindow();
  processEvents();
  // Whether the window really becomes active is up to the window system, so the id is checked only
  // when it did.
  if (form.isActiveWindow()) {
    EXPECT_EQ(ActiveWindowId, 2);
  }
  // The shortcut panel lies inside the white area, centred.
  EXPECT_EQ(form.PanelShow->geometry(),
            QRect(0, 20, form.PanelMain->width() - 20, form.PanelMain->height() - 40));
  const QRect panel = form.PanelArchives->geometry();
  // Compares the left margin with the right one. QRect::right() is left plus width minus 1, hence
  // the extra 1 taken off. An odd remainder cannot be split evenly: a panel 50 wide in 101 leaves
  // 25 and 26, so a difference of 1 is accepted.
  EXPECT_LE(std::abs(panel.left() - (form.PanelShow->width() - panel.right() - 1)), 1);
  qz::test::grabToPng(&form, "main_window");
  // The heading follows a new caption, as the company record gives one.
  form.setWindowTitle("区档案馆档案管理系统");
  EXPECT_EQ(form.TitleLabel->text(), QString("区档案馆档案管理系统"));
}

}  // namespace
