// Packing and repair: a pack gives the space of deleted rows back and keeps every other row;
// the repair copies the closed data directory first, mends a damaged index without listing
// anything, and lists a table it cannot bring back whole with the repair's failure text.
#include <sqlite3.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "library/OpenDirFormUnit.h"
#include "platform/core/Clock.h"
#include "platform/db/DatabaseFile.h"
#include "platform/ui/ScreenCursor.h"
#include "shell/DataRebuildFormUnit.h"
#include "shell/ErrorMsgFormUnit.h"
#include "shell/QZPackTableUnit.h"
#include "tests/shell/support/MaintenanceTest.h"

namespace {

using qz::test::MaintenanceTest;

const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 30));

class PackAndRepairTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    qz::clock::setFixed(kMoment);
    copyFolder_ = tempPath() + "/修复备份";
    ASSERT_TRUE(QDir().mkpath(copyFolder_));
  }

  QString copyName() const {
    return copyFolder_ + "/档案管理系统数据修复前2024-03-05 14.07备份文件";
  }

  // The questions before a repair: the prompt, the folder chooser answered with `folder`.
  void chooseCopyFolder(const QString &folder) {
    responder().answer("修复前需要备份一下数据库文件,请选择保存备份文件的位置", qz::mrOk);
    responder().onDialog([folder](QDialog &d) {
      auto &form = static_cast<TDirOpenForm &>(d);
      form.Edit1->setText(folder);
      form.button_ok->click();
      return d.result();
    });
  }

  void addTemplates() {
    db().Execute(
        "INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_ID, PRINT_INDEX, PRINT_NAME, PRINT_TYPE) VALUES "
        "('200700000007', 'ArchiveForm', '档案资料', 'M'), ('200700000008', "
        "'QueryArchiveDetail', '档案明细资料查询报表', 'M'), ('200700000009', "
        "'SelectArchivesDetailForm', '档案明细资料报表', 'MD')");
  }

  // The root page of a table's rows or of its key index, and the page size.
  QPair<int, int> rootPage(const QString &type, const QString &table) {
    db().Close();
    sqlite3 *raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(dbFile().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE type = ? AND tbl_name = ?",
                       -1, &st, nullptr);
    const QByteArray t = type.toUtf8(), n = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
    const int root = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(raw, "PRAGMA page_size", -1, &st, nullptr);
    sqlite3_step(st);
    const int pageSize = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return {root, pageSize};
  }

  // One byte of a key in the key index of SYS_PRINT_NAME_TABLE changed, as a crash would leave
  // it: the rows stay, the row of ...08 can no longer be found by its key.
  void damageTemplateIndex() {
    const auto [root, pageSize] = rootPage("index", "SYS_PRINT_NAME_TABLE");
    QByteArray bytes = readAll(dbFile());
    const qsizetype start = qsizetype(root - 1) * pageSize;
    const qsizetype at = bytes.indexOf("200700000008", start);
    ASSERT_GE(at, start);
    ASSERT_LT(at, start + pageSize);
    bytes[at + 11] = '5';
    writeAll(dbFile(), bytes);
  }

  // The root page of a table's rows overwritten: none of its rows can be read any more.
  void destroyTable(const QString &table) {
    const auto [root, pageSize] = rootPage("table", table);
    QByteArray bytes = readAll(dbFile());
    bytes.replace(qsizetype(root - 1) * pageSize, pageSize, QByteArray(pageSize, char(0x5A)));
    writeAll(dbFile(), bytes);
  }

  QString copyFolder_;
};

TEST_F(PackAndRepairTest, PackAfterDeletingManyRowsShrinksTheFileAndKeepsEveryOtherRow) {
  fillArchiveTables(1500);
  for (const QString &t : archiveTables()) {
    const QString key = t.contains("FILE")           ? "FILE_RECORD_ID"
                        : t.contains("PICTURE")      ? "PICTURE_RECORD_ID"
                        : t.contains("LEND")         ? "LEND_ID"
                        : t.contains("DETAIL_TABLE") ? "DETAIL_RECORD_ID"
                                                     : "ARCHIVE_RECORD_ID";
    // Nine rows in ten go; the others are spread over the whole table.
    db().Execute("DELETE FROM " + t + " WHERE substr(" + key + ", length(" + key + "), 1) <> '7'");
  }
  const auto kept = snapshot();
  EXPECT_EQ(kept["QZ_ARCHIVE_MASTER_TABLE"].size(), 150);
  db().Close();
  const qint64 before = QFileInfo(dbFile()).size();

  TQZPackTable packer;
  packer.DataBase = &db();
  packer.PackAll();
  db().Close();
  const qint64 after = QFileInfo(dbFile()).size();
  EXPECT_LT(after, before / 2) << before << " -> " << after;
  EXPECT_EQ(snapshot(), kept);
  EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});

  // Packing one table packs its file; a table the database lacks is refused.
  EXPECT_NO_THROW(packer.PackTable("qz_archive_master_table"));
  try {
    packer.PackTable("NO_SUCH_TABLE");
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError &e) {
    EXPECT_EQ(e.Message, QString("维护数据库时表必须被打开"));
  }
}

TEST_F(PackAndRepairTest, PackFailuresReachTheCaller) {
  fillArchiveTables(10);
  TQZPackTable packer;
  EXPECT_THROW(packer.PackAll(), EDatabaseError) << "no database";
  packer.DataBase = &db();
  {
    // A list that is still being read holds the file.
    auto reading = db().Prepare("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE");
    ASSERT_TRUE(reading->step());
    EXPECT_THROW(packer.PackAll(), EDatabaseError);
    // The pack after a backup packs a connected database through its connection, which stays.
    EXPECT_FALSE(packer.PackAllWhenPagesFree()) << "no free page";
    EXPECT_TRUE(reading->step()) << "the list still reads";
  }
  db().StartTransaction();
  EXPECT_THROW(packer.PackAll(), EDatabaseError);
  EXPECT_THROW(packer.PackAllWhenPagesFree(), EDatabaseError);
  db().Rollback();
  db().Exclusive = false;
  EXPECT_THROW(packer.PackAll(), EDatabaseError);
  EXPECT_THROW(packer.PackAllWhenPagesFree(), EDatabaseError);
  db().Exclusive = true;
  EXPECT_NO_THROW(packer.PackAll());
}

TEST_F(PackAndRepairTest, RepairWindowLayout) {
  TDataRebuildForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), QString("数据修复管理窗口"));
  EXPECT_TRUE(form.Label1->isVisible());
  EXPECT_FALSE(form.Label2->isVisible());
  EXPECT_FALSE(form.PBProgressBar->isVisible());
  EXPECT_EQ(form.Button_ok->text(), QString("修复"));
  EXPECT_EQ(form.Button_Close->text(), QString("关闭"));
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_GE(form.width(), 383);
  EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
  form.activateWindow();
  if (QTest::qWaitForWindowActive(&form)) {
    EXPECT_EQ(ActiveWindowId, 30);
  }
  qz::test::grabToPng(&form, "repair_window");
  form.Button_Close->click();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(PackAndRepairTest, RepairMendsADamagedIndexAndListsNothing) {
  addTemplates();
  fillArchiveTables(50);
  damageTemplateIndex();
  const auto damaged = checksums(dataDir());
  ASSERT_EQ(
      scalar("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = '200700000008'").toInt(),
      0);
  ASSERT_FALSE(qz::db::verifyTable(db(), "SYS_PRINT_NAME_TABLE").ok);

  TDataRebuildForm form;
  form.show();
  chooseCopyFolder(copyFolder_);
  responder().answer("数据库文件成功备份到：" + copyName(), qz::mrOk);
  responder().answer("数据库文件修复完成", qz::mrOk);
  form.Button_ok->click();
  responder().verifyAllUsed();
  qz::test::grabToPng(&form, "repair_window_done");

  // The copy is the closed data directory as it was before the repair.
  EXPECT_EQ(checksums(copyName()), damaged);
  EXPECT_FALSE(QFileInfo::exists(copyName() + "/qzveltrumdatabase.sqlite-journal"));
  EXPECT_TRUE(form.LastMessages.isEmpty());
  EXPECT_FALSE(form.Label1->isVisible());
  EXPECT_TRUE(form.PBProgressBar->isVisible());
  EXPECT_EQ(form.PBProgressBar->value(), form.PBProgressBar->maximum());
  EXPECT_TRUE(form.Button_ok->isEnabled());
  EXPECT_EQ(qz::screenCursor(), qz::ScreenCursor::Default);

  EXPECT_TRUE(qz::db::verifyTable(db(), "SYS_PRINT_NAME_TABLE").ok);
  EXPECT_EQ(column("SELECT PRINT_NAME FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = '200700000008'"),
            QStringList{"档案明细资料查询报表"});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 50);
}

TEST_F(PackAndRepairTest, RepairListsATableItCannotBringBackWhole) {
  fillArchiveTables(600);
  destroyTable("QZ_ARCHIVE_LEND_TABLE");
  const auto damaged = checksums(dataDir());

  TDataRebuildForm form;
  form.show();
  chooseCopyFolder(copyFolder_);
  responder().answer("数据库文件成功备份到：" + copyName(), qz::mrOk);
  const QString line = QStringLiteral("QZ_ARCHIVE_LEND_TABLE 数据文件修复失败！");
  const QString separator = QStringLiteral("---------------------------------------------------");
  const QString saved = tempPath() + "/修复信息";
  responder().onDialog([&](QDialog &d) {
    auto *list = qobject_cast<TErrorMsgForm *>(&d);
    EXPECT_NE(list, nullptr);
    if (!list) return int(qz::mrCancel);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.windowTitle(), QString("信息显示窗口"));
    EXPECT_EQ(list->Lines(), (QStringList{line, separator}));
    EXPECT_TRUE(list->Memo1->isReadOnly());
    EXPECT_TRUE(list->FileName.isEmpty());
    qz::test::grabToPng(&d, "repair_message_list");
    // Saved under a name without extension: exactly that name.
    list->Button_Save->click();
    list->Button_Close->click();
    return d.result();
  });
  responder().onDialog([&](QDialog &d) {
    auto &save = static_cast<QFileDialog &>(d);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.nameFilters(), QStringList{"txt (*.txt)"});
    save.selectFile(saved);
    return int(QDialog::Accepted);
  });
  form.Button_ok->click();
  responder().verifyAllUsed();

  EXPECT_EQ(form.LastMessages, QStringList{line});
  EXPECT_EQ(readAll(saved), (line + "\n" + separator + "\n").toUtf8());
  EXPECT_FALSE(QFileInfo::exists(saved + ".txt"));
  // The copy before the repair still holds the table as it was.
  EXPECT_EQ(checksums(copyName()), damaged);
  // The table is usable again and the other tables kept their rows.
  for (const QString &t : qz::db::databaseTables(db()))
    EXPECT_TRUE(qz::db::verifyTable(db(), t).ok) << t.toStdString();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_LEND_TABLE").toInt(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 600);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_DARCHIVE_DETAIL_PICTURE_TABLE").toInt(), 600);
}

// A table the file lost: the database no longer opens for the program, but the repair opens it,
// makes the table again (the program groups with the rows a new database ships with) and says
// which tables came back empty.
TEST_F(PackAndRepairTest, RepairMakesALostTableAgainAndSaysItCameBackEmpty) {
  fillArchiveTables(20);
  db().Close();
  sqlite3 *raw = nullptr;
  ASSERT_EQ(sqlite3_open(dbFile().toUtf8().constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE QZ_ARCHIVE_LEND_TABLE; DROP TABLE SYS_COMPOSE_TABLE",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_THROW(db(), qz::db::EDatabaseFileError);

  TDataRebuildForm form;
  chooseCopyFolder(copyFolder_);
  responder().answer("数据库文件成功备份到：" + copyName(), qz::mrOk);
  responder().onDialog([](QDialog &d) { return int(d.result()); });  // the list of messages
  form.Button_ok->click();
  responder().verifyAllUsed();
  EXPECT_EQ(form.LastMessages,
            (QStringList{"QZ_ARCHIVE_LEND_TABLE 数据文件丢失，已重新建立空的数据文件！",
                         "SYS_COMPOSE_TABLE 数据文件丢失，已重新建立空的数据文件！"}));
  EXPECT_FALSE(TDatabase::FindDatabase(qz::db::MainDatabaseName)->AllowMissingTables);
  // Whole again: it opens, the lost tables are there, the other rows stayed.
  db().Close();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_LEND_TABLE").toInt(), 0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM SYS_COMPOSE_TABLE").toInt(), 2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM QZ_ARCHIVE_MASTER_TABLE").toInt(), 20);
}

TEST_F(PackAndRepairTest, NoRepairWithoutACopy) {
  fillArchiveTables(5);
  db().Close();
  const auto before = checksums(dataDir());
  TDataRebuildForm form;

  // The folder choice cancelled: nothing happens on disk.
  responder().answer("修复前需要备份一下数据库文件,请选择保存备份文件的位置", qz::mrOk);
  responder().onDialog([](QDialog &) { return int(qz::mrCancel); });
  form.Button_ok->click();
  responder().verifyAllUsed();

  // A copy into the data directory itself, or of a data directory that is gone, fails.
  chooseCopyFolder(dataDir());
  responder().answer("数据库文件备份失败", qz::mrOk);
  EXPECT_FALSE(form.BackupBeforeRepair());
  DatabaseDir = tempPath() + "/gone";
  chooseCopyFolder(copyFolder_);
  responder().answer("数据库文件备份失败", qz::mrOk);
  EXPECT_FALSE(form.BackupBeforeRepair());
  responder().verifyAllUsed();

  EXPECT_EQ(checksums(dataDir()), before);
  EXPECT_TRUE(filesIn(copyFolder_).isEmpty());
  EXPECT_EQ(QDir(copyFolder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(PackAndRepairTest, ADatabaseThatCannotBeOpenedEndsTheRepairWithItsError) {
  db().Close();
  writeAll(dbFile(), QByteArray("不是数据库").repeated(500));
  TDataRebuildForm form;
  EXPECT_THROW(form.RepairTables(), EDBEngineError);
  EXPECT_EQ(qz::screenCursor(), qz::ScreenCursor::Default);
}

}  // namespace
