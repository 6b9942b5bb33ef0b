/*
 * Copies a fontconfig file from the program's resources to disk, points FONTCONFIG_FILE at it, and
 * builds the default font.
 */
#include "platform/ui/FontSetup.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/core/AppPaths.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, hence this wrapper at global scope.
static void initFontResource() { Q_INIT_RESOURCE(fonts); }

namespace qz::fonts {

void installFontAlias() {
  // A user who points fontconfig elsewhere keeps that choice.
  if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) return;
  initFontResource();
  QFile source(":/rerizaraz/rerizaraz-fonts.conf");
  if (!source.open(QIODevice::ReadOnly)) return;
  const QByteArray text = source.readAll();

  QString dir = qz::paths::configDir();
  if (!QDir().mkpath(dir)) dir = QDir::tempPath();
  const QString target = dir + "/fonts.conf";
  QFile existing(target);
  // An up-to-date file is left untouched on later starts.
  if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != text) {
    existing.close();
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
      return;
  }
  // Set last, so that a failed open or short write leaves fontconfig on its own configuration.
  qputenv("FONTCONFIG_FILE", QFile::encodeName(target));
}

QFont applicationFont() {
  QFont font(QStringLiteral("宋体"), 9);
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

}  // namespace qz::fonts
