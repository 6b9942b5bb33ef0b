/*
 * Turns passwords into libsodium hash texts and checks typed passwords against them. Both
 * directions call ensureInitialised first; when the library is unusable, hashing throws while
 * verification just answers false.
 */
#include "shell/Passwords.h"

#include <sodium.h>

#include <QByteArray>

#include "library/QZSettingFun.h"
#include "platform/core/Exceptions.h"

namespace qz::passwords {

namespace {

bool minimalCost = false;

}  // namespace

bool ensureInitialised() {
  // sodium_init answers 0 the first time, 1 when it already ran, -1 when it cannot work.
  static const bool usable = sodium_init() >= 0;
  return usable;
}

QString hashPassword(const QString &password) {
  if (!ensureInitialised()) throw Exception(QStringLiteral("口令加密组件不能使用"));
  // Hashing and verification must encode the password alike, here as UTF-8, or non-ASCII passwords
  // would stop matching.
  const QByteArray bytes = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  const unsigned long long ops =
      minimalCost ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
  const size_t mem = minimalCost ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
  if (crypto_pwhash_str(out, bytes.constData(), size_t(bytes.size()), ops, mem) != 0)
    throw Exception(QStringLiteral("口令加密过程发生错误"));
  return QString::fromLatin1(out);
}

bool verifyPassword(const QString &storedHash, const QString &password) {
  if (!ensureInitialised()) return false;
  const QByteArray hash = storedHash.trimmed().toLatin1();
  // The size constant counts the terminating zero, so with its value of 128 a text of 127
  // characters passes and one of 128 is refused.
  if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  const QByteArray bytes = password.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), size_t(bytes.size())) == 0;
}

QString initialUserPassword() {
  const QString value = ReadSetting(InitialPasswordSetting);
  return value.isEmpty() ? DefaultInitialPassword : value;
}

void setMinimalCostForTests(bool minimal) { minimalCost = minimal; }

}  // namespace qz::passwords
