#pragma once
// The fixture of the tests of users, login and enrolment: the program's database with cheap
// password hashes, and users written straight into SYS_USER_TABLE.
#include <QFile>

#include "library/QZFun.h"
#include "shell/Passwords.h"
#include "tests/support/ProgramDbTest.h"

namespace qz::test {

class UsersTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    qz::passwords::setMinimalCostForTests(true);
  }
  void TearDown() override {
    qz::passwords::setMinimalCostForTests(false);
    ProgramDbTest::TearDown();
  }

  // A user with the password's hash; `admin` gives SYS_USER "是", `active` STOP_RIGHT "有效".
  void addUser(const QString &id, const QString &name, const QString &password, bool admin = false,
               bool active = true) {
    exec(QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD, SYS_USER, "
                        "STOP_RIGHT) VALUES (%1, %2, %3, %4, %5)")
             .arg(QuotedStr(id), QuotedStr(name), QuotedStr(qz::passwords::hashPassword(password)),
                  QuotedStr(admin ? QStringLiteral("是") : QStringLiteral("否")),
                  QuotedStr(active ? QStringLiteral("有效") : QStringLiteral("停用"))));
  }
  QString storedPassword(const QString &id) {
    return value(QStringLiteral("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = ") +
                 QuotedStr(id));
  }
  // The database file as bytes, read after the database was closed.
  QByteArray databaseBytes() {
    const QString path = db().FilePath();
    db().Close();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }
};

}  // namespace qz::test
