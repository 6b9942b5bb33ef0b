/*
 * Defines the two logging categories and words the exception in flight by throwing it again and
 * catching it by type.
 */
#include "platform/core/Logging.h"

#include <exception>

#include "platform/core/Exceptions.h"

Q_LOGGING_CATEGORY(qzDb, "qz.db")
Q_LOGGING_CATEGORY(qzUi, "qz.ui")

namespace qz {

QString currentExceptionText() {
  try {
    // Without an exception being handled, this rethrow would end the program.
    throw;
  } catch (const Exception &e) {
    return e.ClassName() + QStringLiteral(": ") + e.Message;
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("an exception of an unknown type");
  }
}

}  // namespace qz
