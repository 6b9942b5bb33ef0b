/*
 * Gives the current local time, or the one fixed moment while g_fixed holds a value.
 */
#include "platform/core/Clock.h"

#include <optional>

namespace qz::clock {
namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime now() { return g_fixed ? *g_fixed : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixed(const QDateTime &moment) { g_fixed = moment; }
void reset() { g_fixed.reset(); }

}  // namespace qz::clock
