#include "reports/PellorForm.h"

#include "platform/core/Exceptions.h"

namespace {

// Raises before the base form exists, so that a refused construction leaves no window behind.
QWidget *refused(QWidget *) { throw Exception(QStringLiteral("不允许调用该方法")); }

}  // namespace

TPellorForm::TPellorForm(QWidget *owner) : TForm(refused(owner)) {}

TPellorForm::TPellorForm(Owned, QWidget *owner) : TForm(owner) {
  setFont(QFont(QStringLiteral("宋体"), 9));
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_PellorForm.cpp"
