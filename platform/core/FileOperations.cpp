/*
 * Copies and deletes files and folders on a POSIX system, reporting results as true or false. A
 * folder copy resolves both paths, refuses a target inside its source, then recurses and carries
 * on past single failures. A single-file copy is written to a temporary neighbour and gets its
 * final name only once it is complete.
 */
#include "platform/core/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace qz::files {
namespace {

bool copyEntries(const QDir &from, const QString &to) {
  if (!QDir().mkpath(to)) return false;
  bool ok = true;
  const QFileInfoList entries = from.entryInfoList(
      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo &entry : entries) {
    const QString destination = to + QLatin1Char('/') + entry.fileName();
    // Tested before isDir(), which follows links and would copy a linked folder's contents instead
    // of the link.
    if (entry.isSymLink()) {
      QFile::remove(destination);
      ok = QFile::link(entry.symLinkTarget(), destination) && ok;
    } else if (entry.isDir()) {
      // The call stands left of "&& ok" so that it still runs after an earlier failure.
      ok = copyEntries(QDir(entry.filePath()), destination) && ok;
    } else {
      const QFileInfo existing(destination);
      if (existing.isDir() && !existing.isSymLink()) {
        ok = false;
        continue;
      }
      // exists() is false for a link that leads nowhere, hence the second test; QFile::copy
      // refuses a name that is taken.
      if (existing.exists() || existing.isSymLink()) QFile::remove(destination);
      if (!QFile::copy(entry.filePath(), destination)) {
        ok = false;
        continue;
      }
      QFile copied(destination);
      if (copied.open(QIODevice::ReadWrite))
        copied.setFileTime(entry.lastModified(), QFileDevice::FileModificationTime);
    }
  }
  return ok;
}

// A new file of its own beside `target`, made with the permissions a new file gets; -1 when
// none can be made.
int createBeside(const QString &target, QByteArray &name) {
  const QFileInfo info(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString candidate =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() +
        QStringLiteral(".part-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
    name = QFile::encodeName(candidate);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // O_EXCL reports a taken name as EEXIST, which is worth another random name; other errors
    // would only repeat.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool writeAll(int fd, const char *data, qint64 size) {
  while (size > 0) {
    // write() may take fewer bytes than asked: after 4096 of 65536, the loop goes on with the
    // remaining 61440.
    const ssize_t written = ::write(fd, data, size_t(size));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

bool copyFileAs(const QString &source, const QString &target, bool replace) {
  if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile()) return false;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QByteArray part;
  // Beside the target because rename() and link() work only within one file system.
  const int fd = createBeside(target, part);
  if (fd < 0) return false;
  bool ok = true;
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  for (;;) {
    const qint64 read = in.read(buffer.data(), buffer.size());
    if (read < 0) ok = false;
    if (read <= 0) break;
    if (!writeAll(fd, buffer.constData(), read)) {
      ok = false;
      break;
    }
  }
  // Data is flushed before the name is given, so the name does not appear ahead of its contents;
  // close() runs even if fsync() failed.
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  const QByteArray name = QFile::encodeName(target);
  if (ok) {
    // rename() takes the place of whatever stands under the name; link() takes none.
    ok = replace ? ::rename(part.constData(), name.constData()) == 0
                 : ::link(part.constData(), name.constData()) == 0;
  }
  // After link() the temporary name is a second name for the finished file and must go; after a
  // successful rename() it no longer exists.
  if (!ok || !replace) ::unlink(part.constData());
  return ok;
}

bool copyFolder(const QString &source, const QString &target) {
  const QFileInfo from(source);
  if (source.isEmpty() || target.isEmpty() || !from.isDir()) return false;
  const QString sourcePath = from.canonicalFilePath();
  // The target may not exist yet: resolve the part that does.
  QString targetPath = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
  QString probe = targetPath;
  QString tail;
  // For /a/b/c/d where only /a/b exists, tail grows to "/c/d" and is appended to the resolved
  // /a/b.
  while (!probe.isEmpty() && !QFileInfo::exists(probe)) {
    const qsizetype slash = probe.lastIndexOf(QLatin1Char('/'));
    tail = probe.mid(slash) + tail;
    probe = slash <= 0 ? QString() : probe.left(slash);
  }
  if (!probe.isEmpty()) targetPath = QFileInfo(probe).canonicalFilePath() + tail;
  // The added slash keeps /a/bc from counting as inside /a/b.
  if (targetPath == sourcePath || targetPath.startsWith(sourcePath + QLatin1Char('/')))
    return false;
  return copyEntries(QDir(sourcePath), targetPath);
}

bool deleteFolder(const QString &folder) {
  if (folder.isEmpty()) return false;
  const QFileInfo info(folder);
  // Comes before exists(), which follows the link and would report a dangling one as already gone.
  if (info.isSymLink()) return QFile::remove(folder);
  if (!info.exists()) return true;
  if (!info.isDir()) return false;
  QDir(folder).removeRecursively();
  return !QFileInfo::exists(folder);
}

}  // namespace qz::files
