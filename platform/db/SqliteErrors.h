#pragma once
// SQLite's failures as the engine errors that the program's handlers dispatch on.
#include <QString>

#include "platform/core/Exceptions.h"

namespace qz::db {

// The engine error for an SQLite result (primary or extended code) and SQLite's own message.
// The first stack entry carries the mapped (code, category, subcode) with native error 0, so
// that the start-up handler shows its prompt, and the program's words for the failure with
// SQLite's text after them as a detail; a second entry keeps SQLite's extended result code as
// the native error and its text alone. Codes without a counterpart map to (result, 0, 0).
EDBEngineError engineError(int sqliteResult, const QString &sqliteMessage);
// The program's words for an SQLite result, without any detail.
QString engineResultText(int sqliteResult);

}  // namespace qz::db
