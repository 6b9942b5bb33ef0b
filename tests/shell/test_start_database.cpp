// The start on every kind of file it may find under the database's name: a new one is set up
// and leads to the enrolment, the program's own to the login; every other one is refused in the
// program's words with its bytes unchanged. And the enrolment never opens over archives.
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>

#include "library/QZFun.h"
#include "library/QZGlobals.h"
#include "platform/core/AppPaths.h"
#include "platform/db/Aliases.h"
#include "platform/db/DatabaseFile.h"
#include "shell/DMUnit.h"
#include "shell/ProgramStart.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

QByteArray sha256(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<none>";
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

void rawExec(const QString &path, const char *sql) {
  sqlite3 *raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
  char *error = nullptr;
  EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(raw);
}

// The words of a message once the paths, table names and the alias's name are taken out: none
// of them may be English.
bool chineseOnly(QString text, const QStringList &paths) {
  for (const QString &p : paths) text.remove(p);
  text.remove(QRegularExpression("[A-Z_]+_TABLE|VeltrumLink"));
  return !text.contains(QRegularExpression("[A-Za-z]"));
}

// A folder made read-only for this process (root writes through modes, so a read-only mount of
// the folder onto itself stands in); undone when it goes.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString &path) : path_(path.toLocal8Bit()) {
    if (geteuid() != 0) {
      made_ = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
      chmodded_ = made_;
      return;
    }
    if (mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    made_ =
        mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyFolder() {
    if (mounted_) umount(path_.constData());
    if (chmodded_)
      QFile::setPermissions(QString::fromLocal8Bit(path_),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool made() const { return made_; }

 private:
  QByteArray path_;
  bool made_ = false, mounted_ = false, chmodded_ = false;
};

class StartDatabaseTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    options.SplashMilliseconds = 10;
    options.RunMessageLoop = false;
    options.Windows.CreateMainForm = [this] {
      steps << "main";
      return new QWidget;
    };
    options.Windows.CreateAboutForm = [] { return new QWidget; };
    options.Windows.ShowLogonForm = [this] {
      steps << "logon";
      IsSystemAdmin = logonAsAdministrator;
      return int(qz::mrOk);
    };
    options.Windows.ShowEnrolForm = [this] {
      steps << "enrol";
      return int(qz::mrCancel);
    };
    options.Windows.ShowRepairForm = [this] {
      steps << "repair";
      return int(qz::mrCancel);
    };
  }
  void TearDown() override {
    TerminateRequested = false;
    ProgramDbTest::TearDown();
  }

 public:
  QString file() const { return dataDir() + "/" + qz::db::DatabaseFileName; }
  // The program's database with an administrator and an archive, closed.
  void makeProgramDatabase() {
    {
      TDatabase setUp;
      setUp.AliasName = qz::db::MainAlias;
      setUp.DatabaseName = "SetUp";
      setUp.Execute(
          "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('A01', '甲', '是')");
      setUp.Execute(
          "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID) VALUES "
          "('R1', 'G001')");
    }
  }

 protected:
  int run() {
    steps.clear();
    qz::app::resetTerminated();
    qz::app::setMainForm(nullptr);
    const int code = RunProgram(options);
    qz::app::setMainForm(nullptr);
    return code;
  }

  TStartUpOptions options;
  QStringList steps;
  bool logonAsAdministrator = true;
};

TEST_F(StartDatabaseTest, WhatTheStartShowsForEachFileItFinds) {
  const struct Row {
    const char *what;
    std::function<void(StartDatabaseTest &)> make;
    QStringList steps;   // the windows the start reached
    const char *phrase;  // the start's message says this ('' for no message)
    bool unchanged;      // the file's bytes stay as they were
  } rows[] = {
      {"no file", [](StartDatabaseTest &) {}, {"main", "enrol"}, "", false},
      {"zero bytes",
       [](StartDatabaseTest &t) {
         QFile f(t.file());
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       },
       {"main", "enrol"},
       "",
       false},
      {"an empty SQLite file",
       [](StartDatabaseTest &t) { rawExec(t.file(), "CREATE TABLE t (x); DROP TABLE t"); },
       {"main", "enrol"},
       "",
       false},
      {"the program's database",
       [](StartDatabaseTest &t) { t.makeProgramDatabase(); },
       {"main", "logon"},
       "",
       false},
      {"the program's database without SYS_USER_TABLE",
       [](StartDatabaseTest &t) {
         t.makeProgramDatabase();
         rawExec(t.file(), "DROP TABLE SYS_USER_TABLE");
       },
       {},
       "缺少数据表：SYS_USER_TABLE",
       true},
      {"another program's SQLite file",
       [](StartDatabaseTest &t) {
         rawExec(t.file(),
                 "CREATE TABLE customers (id INTEGER, name TEXT); "
                 "INSERT INTO customers VALUES (1, 'x')");
       },
       {},
       "不是本系统的数据库",
       true},
      {"random bytes",
       [](StartDatabaseTest &t) {
         QFile f(t.file());
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         QByteArray bytes(30000, '\0');
         quint32 x = 7;
         for (char &b : bytes) b = char((x = x * 1103515245u + 12345u) >> 24);
         f.write(bytes);
       },
       {},
       "已经损坏，或者不是数据库文件",
       true},
      {"a truncated database",
       [](StartDatabaseTest &t) {
         t.makeProgramDatabase();
         QFile f(t.file());
         ASSERT_TRUE(f.resize(f.size() - 4096));
       },
       {},
       "已经损坏，或者不是数据库文件",
       true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    QDir(dataDir()).removeRecursively();
    QDir().mkpath(dataDir());
    row.make(*this);
    const QByteArray before = sha256(file());
    if (*row.phrase) responder().answer(qz::mrOk);
    const int code = run();
    responder().verifyAllUsed();
    QStringList reached = steps;
    EXPECT_EQ(reached, row.steps);
    if (*row.phrase) {
      EXPECT_EQ(code, 1);
      ASSERT_FALSE(responder().messages().isEmpty());
      const QString text = responder().messages().last().text;
      EXPECT_TRUE(text.contains(QString::fromUtf8(row.phrase))) << text.toStdString();
      EXPECT_TRUE(chineseOnly(text, {file()})) << text.toStdString();
      EXPECT_TRUE(qz::app::terminated());
    } else {
      EXPECT_EQ(code, 0);
      // Set up or opened: the program's mark is on it.
      EXPECT_EQ(qz::db::readDatabaseFileHeader(file()).applicationId, qz::db::ProgramApplicationId);
    }
    if (row.unchanged) {
      EXPECT_EQ(sha256(file()), before);
    }
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), QStringList{qz::db::DatabaseFileName});
  }
}

TEST_F(StartDatabaseTest, AHeldDatabaseOrAFolderThatCannotBeWrittenEndsTheStartUntouched) {
  makeProgramDatabase();
  const QByteArray before = sha256(file());
  {
    // Another program holds the file.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    responder().answer(qz::mrOk);
    EXPECT_EQ(run(), 1);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(responder().messages().size(), 1);
    const QString text = responder().messages().last().text;
    EXPECT_TRUE(text.startsWith("数据库文件正在被其它程序使用：")) << text.toStdString();
    EXPECT_TRUE(chineseOnly(text, {file()})) << text.toStdString();
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(sha256(file()), before);
  }
  {
    ReadOnlyFolder readOnly(dataDir());
    if (!readOnly.made()) GTEST_SKIP() << "no way to make a read-only folder here";
    responder().answer(qz::mrOk);
    EXPECT_EQ(run(), 1);
    const QString text = responder().messages().last().text;
    EXPECT_TRUE(text.startsWith("数据目录或数据库文件不能写入：")) << text.toStdString();
    EXPECT_TRUE(chineseOnly(text, {file()})) << text.toStdString();
    EXPECT_TRUE(steps.isEmpty());
  }
  EXPECT_EQ(sha256(file()), before);
  EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), QStringList{qz::db::DatabaseFileName});
}

TEST_F(StartDatabaseTest, TheEnrolmentNeverOpensOverArchivesThatExist) {
  makeProgramDatabase();
  rawExec(file(), "DELETE FROM SYS_USER_TABLE");
  responder().answer(ArchivesWithoutAdministratorMessage(), qz::mrOk);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(steps, QStringList{"main"});
  EXPECT_TRUE(qz::app::terminated());
  // Without archives the enrolment comes as before.
  rawExec(file(), "DELETE FROM QZ_ARCHIVE_MASTER_TABLE");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(steps, (QStringList{"main", "enrol"}));
}

TEST_F(StartDatabaseTest, AnAdministratorMayRepairADatabaseThatLacksTablesFromTheStart) {
  makeProgramDatabase();
  rawExec(file(), "DROP TABLE QZ_ARCHIVE_LEND_TABLE");
  const QByteArray before = sha256(file());
  const QString offer = QStringLiteral("是否由系统管理员登录后运行数据修复 ?");
  // Declined: the start ends with the file as it was.
  responder().answer(qz::mrOk);
  responder().answer(offer, qz::mrNo);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(responder().messages().first().text.contains("缺少数据表：QZ_ARCHIVE_LEND_TABLE"));
  EXPECT_TRUE(steps.isEmpty());
  EXPECT_EQ(sha256(file()), before);

  // A user who is no administrator may not.
  logonAsAdministrator = false;
  responder().answer(qz::mrOk);
  responder().answer(offer, qz::mrYes);
  responder().answer("只有系统管理员才能运行数据修复", qz::mrOk);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(steps, QStringList{"logon"});

  // An administrator logs in against the file as it is and runs the repair; then the program
  // ends and is started again.
  logonAsAdministrator = true;
  responder().answer(qz::mrOk);
  responder().answer(offer, qz::mrYes);
  responder().answer("数据修复已经结束，请重新启动程序", qz::mrOk);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(steps, (QStringList{"logon", "repair"}));
  EXPECT_EQ(DatabaseDir, QDir::cleanPath(dataDir()));
  responder().verifyAllUsed();
  EXPECT_FALSE(TDatabase::FindDatabase(qz::db::MainDatabaseName));  // the data module is gone

  // Without its user table nobody can log in: no offer.
  rawExec(file(), "DROP TABLE SYS_USER_TABLE");
  responder().answer(qz::mrOk);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(responder().messages().last().text.contains("SYS_USER_TABLE"));
  EXPECT_TRUE(responder().messages().last().text.contains("没有用户数据表就不能登陆"));
  EXPECT_TRUE(steps.isEmpty());
}

}  // namespace
