/*
 * Makes or adopts the user's private folder, then judges it through an open descriptor; any doubt
 * gives an empty path.
 */
#include "platform/core/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

namespace qz::files {

QString privateFolder(const QString &parent) {
  if (parent.isEmpty() || !QDir().mkpath(parent)) return {};
  const QString path =
      QDir(parent).filePath(QStringLiteral("rerizaraz-%1").arg(quint64(::geteuid())));
  const QByteArray native = QFile::encodeName(path);
  // A name that exists already is no failure yet: the checks below decide whether it will do.
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
  // Opened without following a link, so that what is checked is what stands under the name.
  const int folder = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return {};
  struct stat status {};
  bool usable =
      ::fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
  // Changed through the descriptor, so a 0755 folder becomes 0700 even if its name was swapped
  // meanwhile.
  if (usable && (status.st_mode & 077) != 0) usable = ::fchmod(folder, 0700) == 0;
  ::close(folder);
  return usable ? path : QString();
}

}  // namespace qz::files
