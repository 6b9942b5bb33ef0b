// Password hashes: salted, checked only against their own password, damaged values refused, the
// program's own cost, and the initial password from its setting.
#include "library/QZSettingFun.h"
#include "shell/Passwords.h"
#include "tests/shell/support/UsersTest.h"

namespace {

using qz::test::UsersTest;
namespace pw = qz::passwords;

// Checks the password functions directly, without a window: hashing and verifying as a pair,
// stored values that must be refused, the cost written into the hash, and the initial password
// read from its setting. Two hashes of one password differ by their salt, so the tests compare
// through verifyPassword and never by text.
class PasswordsTest : public UsersTest {};

TEST_F(PasswordsTest, HashesAreSaltedAndMatchOnlyTheirPassword) {
  const QString first = pw::hashPassword("583");
  const QString second = pw::hashPassword("583");
  EXPECT_NE(first, second);
  EXPECT_FALSE(first.contains("583"));
  for (const QString &hash : {first, second}) {
    EXPECT_TRUE(pw::verifyPassword(hash, "583"));
    EXPECT_TRUE(pw::verifyPassword(hash + "  ", "583"));  // a padded column value
    // The entry " 583" fails because verifyPassword does not trim the password; a caller that
    // wants trimming does it beforehand.
    for (const char *other : {"", "5830", " 583", "58", "'583'"})
      EXPECT_FALSE(pw::verifyPassword(hash, other)) << other;
  }
  const QString chinese = pw::hashPassword("口令'甲");
  EXPECT_TRUE(pw::verifyPassword(chinese, "口令'甲"));
  EXPECT_FALSE(pw::verifyPassword(chinese, "口令'乙"));
}

TEST_F(PasswordsTest, EmptyPlainOrDamagedStoredValuesNeverMatch) {
  QString damaged = pw::hashPassword("abc");
  // An A becomes B and anything else becomes A, so the character is certain to change whatever the
  // salt produced.
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  // The plain "abc" equals the password itself and must still fail: a stored value counts only as
  // a hash.
  for (const QString &stored : {QString(), QString("abc"), QString("$argon2id$v=19$m=8,t=1,p=1$"),
                                damaged, QString(200, 'x')})
    EXPECT_FALSE(pw::verifyPassword(stored, "abc")) << stored.toStdString();
}

TEST_F(PasswordsTest, TheProgramHashesWithTheInteractiveCost) {
  // Leaves the reduced test cost, so that the prefix below is the one the program writes.
  pw::setMinimalCostForTests(false);
  const QString hash = pw::hashPassword("583");
  // In the Argon2 format m counts KiB, so 65536 is 64 MiB, with t=2 passes and p=1 lane.
  EXPECT_TRUE(hash.startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << hash.toStdString();
  EXPECT_LE(hash.size(), 128);  // the width of USE_PASSWORD
  EXPECT_TRUE(pw::verifyPassword(hash, "583"));
}

TEST_F(PasswordsTest, TheInitialPasswordIsTheSettingOrItsDefault) {
  db();
  EXPECT_EQ(pw::initialUserPassword(), QString("583"));
  SaveSetting("InitialUserPassword", "k9'x");
  EXPECT_EQ(pw::initialUserPassword(), QString("k9'x"));
  // A setting saved as empty counts as not set, so the default returns.
  SaveSetting("InitialUserPassword", "");
  EXPECT_EQ(pw::initialUserPassword(), QString("583"));
}

}  // namespace
