#pragma once
// Users' passwords: kept only as salted hashes (libsodium's crypto_pwhash_str), checked against
// those hashes, never shown or logged. New users get the initial password of the setting
// InitialUserPassword, hashed when the user is created.
#include <QString>

namespace qz::passwords {

// The name of the setting in SYS_ID_TABLE, and the value that holds while it is not set.
inline const QString InitialPasswordSetting = QStringLiteral("InitialUserPassword");
inline const QString DefaultInitialPassword = QStringLiteral("583");
// The longest password, in GBK bytes as the edits count (the width of a password as the table
// described it): every edit that takes a password takes this much and no more, so that what
// one accepts another can type.
inline constexpr int MaxPasswordLength = 10;

// Prepares libsodium once per process; false when it cannot be used.
bool ensureInitialised();
// A new salted hash of the password (a text of at most 127 characters). Fails with Exception
// when the hash cannot be made (libsodium unusable, out of memory).
QString hashPassword(const QString &password);
// Whether the password is the one `storedHash` was made from. An empty or damaged stored value
// never matches.
bool verifyPassword(const QString &storedHash, const QString &password);
// The initial password new users receive: the setting's value, or the default while the
// setting is missing or empty.
QString initialUserPassword();

// Tests make many hashes: the cheapest parameters libsodium allows keep them fast. A stored hash
// carries its own parameters, so verification follows whatever made it.
void setMinimalCostForTests(bool minimal);

}  // namespace qz::passwords
