// Packing and unpacking a data directory of about 1 GB of database-like pages with the backup
// component, against gzip and pigz on the same data in the same run. Prints:
//   MS <name> <time>, RATIO <name> <ours / reference> (below 1 is faster or smaller),
//   MB <name> <peak memory>.
// pigz is only needed here; without it the pigz figures are left out.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "shell/QZbackupUnit.h"

namespace {

using bench::line;
using bench::peakMb;
using bench::Rng;
using bench::timeShell;

// Titles, names and remarks: a vocabulary of a few thousand words of common characters, so
// that texts repeat as they do in an archive's tables.
std::vector<QByteArray> makeWords(Rng &rng) {
  std::vector<char16_t> chars;
  for (int i = 0; i < 800; ++i) chars.push_back(char16_t(0x4E00 + rng.below(0x5000)));
  std::vector<QByteArray> words;
  for (int i = 0; i < 4000; ++i) {
    QString word;
    for (int n = 2 + rng.below(3); n > 0; --n) word += QChar(chars[size_t(rng.below(800))]);
    words.push_back(word.toUtf8());
  }
  return words;
}

// One page as a table file holds it: a small header, cell offsets, rows of ids, codes, dates
// and Chinese texts packed from the end, and free space in between.
void fillPage(char *page, int pageSize, Rng &rng, quint32 &rowId,
              const std::vector<QByteArray> &words) {
  std::memset(page, 0, size_t(pageSize));
  const int kind = rng.below(20);
  if (kind == 0) return;  // a free page
  page[0] = kind < 4 ? 0x0A : 0x0D;
  int end = pageSize;
  int cells = 0;
  const int fill = pageSize * (60 + rng.below(40)) / 100;
  char row[512];
  while (pageSize - end < fill) {
    ++rowId;
    const int year = 1990 + rng.below(35), month = 1 + rng.below(12), day = 1 + rng.below(28);
    int n = std::snprintf(row, sizeof row, "%c%u|%03d%03d%03d|%04d-%02d-%02d|", char(rng.below(9)),
                          rowId, 1 + rng.below(20), 1 + rng.below(50), 1 + rng.below(200), year,
                          month, day);
    for (int w = 2 + rng.below(6); w > 0 && n < 400; --w) {
      const QByteArray &word = words[size_t(rng.below(int(words.size())))];
      std::memcpy(row + n, word.constData(), size_t(word.size()));
      n += int(word.size());
    }
    // numbers that vary: amounts, counts, stamps
    const quint64 r = rng.next();
    std::memcpy(row + n, &r, 6);
    n += 6;
    if (end - n < 8 + 2 * (cells + 1)) break;
    end -= n;
    std::memcpy(page + end, row, size_t(n));
    page[8 + 2 * cells] = char(end >> 8);
    page[9 + 2 * cells] = char(end & 0xFF);
    ++cells;
  }
  page[3] = char(cells >> 8);
  page[4] = char(cells & 0xFF);
  page[5] = char(end >> 8);
  page[6] = char(end & 0xFF);
}

void makeData(const QString &folder, qint64 bytes) {
  Rng rng;
  const std::vector<QByteArray> words = makeWords(rng);
  quint32 rowId = 0;
  const int pageSize = 4096;
  std::vector<char> chunk(size_t(pageSize) * 256);
  QFile db(folder + "/qzveltrumdatabase.sqlite");
  db.open(QIODevice::WriteOnly);
  for (qint64 written = 0; written < bytes; written += qint64(chunk.size())) {
    for (size_t p = 0; p < chunk.size(); p += pageSize)
      fillPage(chunk.data() + p, pageSize, rng, rowId, words);
    db.write(chunk.data(), qint64(chunk.size()));
  }
  db.close();
  // The small files beside it: report templates and the like.
  for (int i = 0; i < 20; ++i) {
    QFile f(folder + QString("/report%1.qr2").arg(i));
    f.open(QIODevice::WriteOnly);
    for (int p = 0; p < 4 + i; ++p) {
      fillPage(chunk.data(), pageSize, rng, rowId, words);
      f.write(chunk.data(), pageSize);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() << 20 : qint64(1) << 30;
  QTemporaryDir tmp;
  const QString data = tmp.path() + "/data";
  const QString restored = tmp.path() + "/restored";
  QDir().mkpath(data);
  QDir().mkpath(restored);
  std::printf("# making %.0f MB of database-like data in %s\n", double(size) / 1048576.0,
              qPrintable(tmp.path()));
  makeData(data, size);
  const QString db = data + "/qzveltrumdatabase.sqlite";
  const double mb = double(bench::folderSize(data)) / 1048576.0;
  timeShell(QString("cat '%1'/* > /dev/null").arg(data));  // all runs read from the cache
  const QString pigz = QStandardPaths::findExecutable("pigz");
  if (pigz.isEmpty())
    std::printf("# pigz not found: install it (apt-get install pigz) for the pigz figures\n");
  std::printf("# %d cores\n", QThread::idealThreadCount());

  // The host may be shared: each of our runs and pigz's take turns, and the best of three
  // counts for both. gzip runs on one core and once.
  const int rounds = 3;
  using bench::best;
  const QString backupFile = tmp.path() + "/backup";
  const auto pack = [&](TCompressionLevel level) {
    TQZBackupFile backup;
    backup.SetCompressionLevel(level);
    return bench::timedIfDone([&] { return backup.Backup(data, backupFile, true); });
  };

  // The data directory packed into one backup file, as the main window does.
  struct Pack {
    TCompressionLevel level;
    const char *name;
    const char *gzipLevel;
  };
  for (const Pack &p :
       {Pack{clDefault, "pack_default", "6"}, Pack{clFastest, "pack_fastest", "1"}}) {
    double ours = -1, pz = -1;
    for (int r = 0; r < rounds; ++r) {
      ours = best(ours, pack(p.level));
      if (!pigz.isEmpty())
        pz = best(pz, timeShell(QString("cat '%1'/* | pigz -%3 > '%2/all.pigz'")
                                    .arg(data, tmp.path(), p.gzipLevel)));
    }
    if (ours < 0) {
      std::printf("# backup failed\n");
      return 1;
    }
    line("MS", p.name, ours);
    std::printf("# %s: %.0f MB/s\n", p.name, mb / ours * 1000.0);
    if (!pigz.isEmpty()) {
      line("MS", qPrintable(QString("pigz_") + p.gzipLevel), pz);
      line("RATIO", qPrintable(QString(p.name) + "_vs_pigz_" + p.gzipLevel), ours / pz);
      std::printf("# %s: %.2fx the throughput of pigz -%s\n", p.name, pz / ours, p.gzipLevel);
    }
    if (p.level == clDefault) {
      const double gz =
          timeShell(QString("cat '%1'/* | gzip -6 > '%2/all.gz'").arg(data, tmp.path()));
      line("MS", "gzip_6", gz);
      line("RATIO", "pack_default_vs_gzip_6", ours / gz);
      line("RATIO", "size_default_vs_gzip_6",
           double(QFileInfo(backupFile).size()) / double(QFileInfo(tmp.path() + "/all.gz").size()));
    }
  }
  line("MB", "pack_peak_rss", peakMb());

  // Unpacking the level-6 backup again, against gzip -d of the same data into a file.
  {
    if (pack(clDefault) < 0) return 1;
    double ours = -1, gunzip = -1, pigzD = -1;
    for (int r = 0; r < rounds; ++r) {
      TQZBackupFile backup;
      QElapsedTimer timer;
      timer.start();
      if (!backup.Restore(backupFile, restored)) {
        std::printf("# restore failed\n");
        return 1;
      }
      ours = best(ours, double(timer.nsecsElapsed()) / 1e6);
      if (r == 0)
        gunzip = timeShell(QString("gzip -d -c '%1/all.gz' > '%1/all.raw'").arg(tmp.path()));
      if (!pigz.isEmpty())
        pigzD = best(pigzD,
                     timeShell(QString("pigz -d -c '%1/all.gz' > '%1/all.raw'").arg(tmp.path())));
    }
    line("MS", "unpack_default", ours);
    std::printf("# unpack: %.0f MB/s\n", mb / ours * 1000.0);
    line("MS", "gzip_d", gunzip);
    line("RATIO", "unpack_default_vs_gzip_d", ours / gunzip);
    if (!pigz.isEmpty()) {
      line("MS", "pigz_d", pigzD);
      line("RATIO", "unpack_default_vs_pigz_d", ours / pigzD);
    }
    const bool same =
        QProcess::execute("cmp", {"-s", db, restored + "/qzveltrumdatabase.sqlite"}) == 0;
    std::printf("# restored database %s\n", same ? "identical" : "DIFFERS");
  }
  line("MB", "peak_rss", peakMb());
  return 0;
}
