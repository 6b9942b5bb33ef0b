#pragma once
// The program's logging categories. Where a step swallows a failure so that the program can go
// on (a destructor, a painting, a clean-up after another failure), it writes the failure here,
// so that it leaves a trace: "qz.db" for the data layer, "qz.ui" for windows and controls.
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(qzDb)
Q_DECLARE_LOGGING_CATEGORY(qzUi)

namespace qz {

// The exception being handled, as a line for the log: its class and message. Call it only
// inside a catch block.
QString currentExceptionText();

}  // namespace qz
