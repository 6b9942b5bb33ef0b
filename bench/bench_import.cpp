// Reading a workbook for an import: an .xlsx of 100,000 rows of twelve columns (Chinese texts,
// numbers, dates) written by libxlsxwriter, every cell read as text by the workbook reader,
// against xlsx2csv converting the same file to CSV in the same run. Prints:
//   MS <name> <time>, RATIO <name> <ours / xlsx2csv> (below 1 is faster),
//   MB <name> <peak memory taken by the read>, for sheets of 25,000 to 100,000 rows, written
//   with shared strings (which the reader holds, as the table of the workbook's texts) and with
//   inline strings (where the rows alone are read, as a stream).
// xlsx2csv is only needed here (Debian: apt-get install xlsx2csv); without it the ratio is
// left out. With a folder as its argument, the workbooks are written there and kept.
#include <xlsxwriter.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "platform/office/WorkbookReader.h"

namespace {

using qz::office::WorkbookReader;
using qz::office::WorkbookStatus;

using bench::Rng;

// A vocabulary of common characters, so that texts repeat as they do in an archive's lists.
std::vector<std::string> makeWords(Rng &rng) {
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) {
    QString word;
    for (int n = 2 + rng.below(3); n > 0; --n) word += QChar(char16_t(0x4E00 + rng.below(0x3000)));
    words.push_back(word.toStdString());
  }
  return words;
}

// With `inlineStrings`, libxlsxwriter writes each text into its cell (its constant-memory
// mode) instead of into the workbook's table of shared strings.
bool writeSheet(const QString &path, int rows, bool inlineStrings = false) {
  Rng rng;
  const std::vector<std::string> words = makeWords(rng);
  auto text = [&](int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += words[size_t(rng.below(int(words.size())))];
    return out;
  };
  const QByteArray name = QFile::encodeName(path);
  lxw_workbook_options options{};
  options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
  lxw_workbook *book = workbook_new_opt(name.constData(), &options);
  lxw_worksheet *sheet = workbook_add_worksheet(book, "档案");
  lxw_format *date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format *stamp = workbook_add_format(book);
  format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
  const char *titles[] = {"档案编号", "档案名称", "类别", "页数", "金额", "归档日期",
                          "开始日期", "保管期限", "备注", "件数", "重量", "登记时间"};
  for (int c = 0; c < 12; ++c) worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
  const char *terms[] = {"永久", "长期", "短期", "三十年", "十年"};
  char id[32];
  for (int r = 1; r <= rows; ++r) {
    std::snprintf(id, sizeof id, "A-%06d", r);
    worksheet_write_string(sheet, lxw_row_t(r), 0, id, nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 1, text(2 + rng.below(3)).c_str(), nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 2, words[size_t(rng.below(40))].c_str(), nullptr);
    worksheet_write_number(sheet, lxw_row_t(r), 3, 1 + rng.below(500), nullptr);
    worksheet_write_number(sheet, lxw_row_t(r), 4, rng.below(10000000) / 100.0, nullptr);
    lxw_datetime filed{1990 + rng.below(35), 1 + rng.below(12), 1 + rng.below(28), 0, 0, 0};
    worksheet_write_datetime(sheet, lxw_row_t(r), 5, &filed, date);
    lxw_datetime started{1980 + rng.below(35), 1 + rng.below(12), 1 + rng.below(28), 0, 0, 0};
    worksheet_write_datetime(sheet, lxw_row_t(r), 6, &started, date);
    worksheet_write_string(sheet, lxw_row_t(r), 7, terms[rng.below(5)], nullptr);
    worksheet_write_string(sheet, lxw_row_t(r), 8, text(4 + rng.below(8)).c_str(), nullptr);
    worksheet_write_number(sheet, lxw_row_t(r), 9, rng.below(100), nullptr);
    worksheet_write_number(sheet, lxw_row_t(r), 10, rng.below(100000) / 7.0, nullptr);
    lxw_datetime at{2020 + rng.below(5),    1 + rng.below(12),      1 + rng.below(28),
                    uint8_t(rng.below(24)), uint8_t(rng.below(60)), double(rng.below(60))};
    worksheet_write_datetime(sheet, lxw_row_t(r), 11, &at, stamp);
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

double statusMb(const char *field) {
  QFile file("/proc/self/status");
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : file.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

bool resetPeak() {
  QFile file("/proc/self/clear_refs");
  return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// Opens the sheet and reads every cell's text; the milliseconds, or -1 when it fails.
double readAll(const QString &path, qint64 *cells) {
  QElapsedTimer timer;
  timer.start();
  WorkbookReader reader;
  if (reader.Open(path) != WorkbookStatus::Ok) return -1;
  qint64 n = 0, characters = 0;
  for (reader.First(); !reader.Eof(); reader.Next())
    for (const QString &value : reader.Values()) {
      characters += value.size();
      ++n;
    }
  *cells = n;
  if (characters == 0) return -1;  // the texts are used, so the loop stays
  return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && qstrcmp(argv[1], "--measure") == 0) {
    const double before = statusMb("VmRSS:");
    qint64 cells = 0;
    if (!resetPeak() || readAll(QString::fromLocal8Bit(argv[2]), &cells) < 0) return 1;
    std::printf("%.1f\n", statusMb("VmHWM:") - before);
    return 0;
  }
  QTemporaryDir temporary;
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
  if (!dir.mkpath(".")) return 1;
  std::printf("# writing the workbooks in %s\n", qPrintable(dir.path()));
  const int sizes[] = {25000, 50000, 100000};
  QString big;
  for (const bool inlineStrings : {false, true}) {
    for (const int rows : sizes) {
      const QString path = dir.filePath(
          QStringLiteral("sheet%1%2.xlsx").arg(rows).arg(inlineStrings ? "_inline" : ""));
      if (!writeSheet(path, rows, inlineStrings)) {
        std::fprintf(stderr, "libxlsxwriter could not write %s\n", qPrintable(path));
        return 1;
      }
      if (!inlineStrings) big = path;
    }
  }
  std::printf("# %s: %.1f MB\n", qPrintable(big), double(QFileInfo(big).size()) / 1048576.0);

  // Memory: what one read takes on top of what the process held before it, each read in a
  // process of its own, so that no read inherits another's heap.
  for (const bool inlineStrings : {false, true}) {
    for (const int rows : sizes) {
      const QString suffix = inlineStrings ? "_inline" : "";
      const QString path = dir.filePath(QStringLiteral("sheet%1%2.xlsx").arg(rows).arg(suffix));
      QProcess child;
      child.start(QCoreApplication::applicationFilePath(), {"--measure", path});
      child.waitForFinished(-1);
      const QByteArray out = child.readAllStandardOutput().trimmed();
      if (child.exitCode() != 0 || out.isEmpty()) {
        std::fprintf(stderr, "the reader could not read %s\n", qPrintable(path));
        return 1;
      }
      std::printf("MB read_%d_rows%s %s\n", rows,
                  inlineStrings ? "_inline_strings" : "_shared_strings", out.constData());
    }
  }

  // The reader and xlsx2csv take turns, so that a change in the machine's load falls on both;
  // the best of the runs is compared, and the median is shown beside it.
  const QString xlsx2csv = QStandardPaths::findExecutable("xlsx2csv");
  constexpr int kRuns = 5;
  std::vector<double> ours, theirs;
  qint64 cells = 0;
  for (int run = 0; run < kRuns; ++run) {
    const double ms = readAll(big, &cells);
    if (ms < 0) {
      std::fprintf(stderr, "the reader could not read %s\n", qPrintable(big));
      return 1;
    }
    ours.push_back(ms);
    if (xlsx2csv.isEmpty()) continue;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(xlsx2csv, {big, dir.filePath("out.csv")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
      std::fprintf(stderr, "xlsx2csv failed: %s\n", process.readAllStandardError().constData());
      return 1;
    }
    theirs.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(ours.begin(), ours.end());
  std::printf("# %lld cells read\n", static_cast<long long>(cells));
  std::printf("# median of %d runs: %.0f ms\n", kRuns, ours[ours.size() / 2]);
  std::printf("MS read_100000_rows %.0f\n", ours.front());
  if (xlsx2csv.isEmpty()) {
    std::printf("# xlsx2csv is not installed (apt-get install xlsx2csv): no ratio\n");
    return 0;
  }
  std::sort(theirs.begin(), theirs.end());
  std::printf("# xlsx2csv, median of %d runs: %.0f ms\n", kRuns, theirs[theirs.size() / 2]);
  std::printf("MS xlsx2csv_100000_rows %.0f\n", theirs.front());
  std::printf("RATIO read_100000_rows_vs_xlsx2csv %.3f\n", ours.front() / theirs.front());
  return 0;
}
