/*
 * Wraps a directory form that lives as long as the dialog object, so the chosen path can still be
 * read after Execute returns. Execute sets title and font anew from DialogType and Language, which
 * therefore have to be set before the call.
 */
#include "library/OpenDirDialogUnit.h"

#include <QDir>
#include <QLineEdit>

#include "library/OpenDirFormUnit.h"
#include "platform/ui/Messages.h"

TOpenDirDialog::TOpenDirDialog(QObject *owner)
    : QObject(owner), form_(std::make_unique<TDirOpenForm>()) {}

TOpenDirDialog::~TOpenDirDialog() = default;

bool TOpenDirDialog::Execute() {
  form_->setWindowTitle(DialogType == Open ? QStringLiteral("选择要保存的目录")
                                           : QStringLiteral("选择要存放的目录"));
  if (Language == GB)
    form_->setFont(QFont(QStringLiteral("宋体"), 9));
  else
    form_->setFont(QFont(QStringLiteral("新細明體"), 11));
  return qz::execDialog(*form_) == qz::mrOk;
}

QString TOpenDirDialog::GetDirectory() const {
  QString dir = form_->Edit1->text().trimmed();
  // Adds a slash only when none ends the path, so callers can append a file name directly.
  if (!dir.endsWith(QDir::separator()) && !dir.endsWith('/')) dir += '/';
  return dir;
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_OpenDirDialogUnit.cpp"
