#pragma once
// The program's one clock. Tests fix it so that dates, serials and reminders are repeatable.
#include <QDate>
#include <QDateTime>

namespace qz::clock {

QDateTime now();
QDate today();
// Fixes the clock at a moment; every later now() returns it until reset().
void setFixed(const QDateTime &moment);
void reset();

}  // namespace qz::clock
