// The exports of 65,535 archives of twelve columns (Chinese texts, integers, floats, dates and
// nulls) read from a query over the archive table: the .XLS file of TDatasetToExcel and the
// workbook of TQZExcel, each against libxlsxwriter writing the same cells of the same rows read
// through the SQLite C API, in the same run. The .XLS export is to be no slower than that; the
// workbook export, which writes through libxlsxwriter itself, shows what the dataset walk and the
// text rule cost on top of it.
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "library/QZGlobals.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Messages.h"
#include "reports/DatasetToExcel.h"
#include "reports/QZExcelUnit.h"

namespace {

using bench::best;
using bench::report;
using bench::timed;

constexpr int Rows = 65535;
const int Rounds = bench::roundsFromEnvironment(7);

// Twelve columns: texts (some Chinese, some null), two integers, two floats (one with nulls),
// two dates (one mostly null).
const char *const ExportSql =
    "SELECT ARCHIVE_ID, ARCHIVE_NAME, TEXT_FIELD1, TEXT_FIELD2, CREATE_NAME, TEXT_NOTE, "
    "CAST(NUMBER_FIELD3 AS INTEGER) AS PAGES, CAST(NUMBER_FIELD4 AS INTEGER) AS VOLUMES, "
    "NUMBER_FIELD1, NUMBER_FIELD2, DATE_FIELD1, DATE_FIELD2 "
    "FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_RECORD_ID";

const TExcelFieldArray Columns = {
    {"ARCHIVE_ID", "", "档案编号"},  {"ARCHIVE_NAME", "", "档案名称"},
    {"TEXT_FIELD1", "", "存放位置"}, {"TEXT_FIELD2", "", "保管期限"},
    {"CREATE_NAME", "", "建档人"},   {"TEXT_NOTE", "", "备注"},
    {"PAGES", "", "页数"},           {"VOLUMES", "", "卷数"},
    {"NUMBER_FIELD1", "", "金额"},   {"NUMBER_FIELD2", "", "重量"},
    {"DATE_FIELD1", "", "归档日期"}, {"DATE_FIELD2", "", "销毁日期"},
};

void fill(TDatabase &db) {
  bench::insertRows(
      db.handle(),
      "INSERT INTO QZ_ARCHIVE_MASTER_TABLE (ARCHIVE_RECORD_ID, ARCHIVE_TYPE_ID, ARCHIVE_ID, "
      "ARCHIVE_NAME, TEXT_FIELD1, TEXT_FIELD2, CREATE_NAME, TEXT_NOTE, NUMBER_FIELD3, "
      "NUMBER_FIELD4, NUMBER_FIELD1, NUMBER_FIELD2, DATE_FIELD1, DATE_FIELD2) VALUES (?, ?, ?, ?, "
      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      Rows, [](sqlite3_stmt *st, int i) {
        auto text = [&](int index, const QString &value) { bench::bindText(st, index, value); };
        sqlite3_clear_bindings(st);
        const bench::ArchiveRow r = bench::archiveRow(i);
        text(1, r.recordId);
        text(2, QString("%1").arg(1 + i % 10, 3, 10, QChar('0')));
        text(3, QString("2024-%1").arg(i, 6, 10, QChar('0')));
        text(4, QStringLiteral("会计凭证第%1号（二〇二四年）").arg(i));
        text(5, QStringLiteral("库房%1架%2层").arg(i % 50).arg(i % 7));
        if (i % 3 != 0) text(6, i % 2 ? QStringLiteral("永久") : QStringLiteral("30年"));
        text(7, QStringLiteral("张三"));
        if (i % 4 == 0) text(8, QStringLiteral("原件完好，已扫描"));
        sqlite3_bind_double(st, 9, 1 + i % 400);
        sqlite3_bind_double(st, 10, 123456789 + i);  // nine digits: the workbook's text rule
        sqlite3_bind_double(st, 11, (i % 100000) / 100.0);
        if (i % 5 != 0) sqlite3_bind_double(st, 12, 0.25 * (i % 37));
        text(13, r.date);
        if (i % 10 == 0) text(14, QStringLiteral("2054-12-31"));
      });
}

// The same cells straight from SQLite into libxlsxwriter: the title row, then per row a text,
// a number, or nothing for a null. `textColumn` (when not -1) is written as text, as the
// workbook's text rule writes the nine-digit numbers of VOLUMES. The sheet is written as the
// workbook export writes its own (qz::office::XlsxWorkbook): row by row, each text in its cell.
void xlsxwriterExport(TDatabase &db, const QString &file, int textColumn = -1) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
  lxw_worksheet *sheet = workbook_add_worksheet(book, "档案");
  for (int c = 0; c < Columns.size(); ++c)
    worksheet_write_string(sheet, 0, lxw_col_t(c), Columns[c].Caption.toUtf8().constData(),
                           nullptr);
  sqlite3_stmt *st = nullptr;
  sqlite3_prepare_v2(db.handle(), ExportSql, -1, &st, nullptr);
  lxw_row_t row = 1;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
          if (c == textColumn) {
            worksheet_write_string(sheet, row, lxw_col_t(c),
                                   reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                   nullptr);
            break;
          }
          [[fallthrough]];
        case SQLITE_FLOAT:
          worksheet_write_number(sheet, row, lxw_col_t(c), sqlite3_column_double(st, c), nullptr);
          break;
        case SQLITE_TEXT:
          worksheet_write_string(sheet, row, lxw_col_t(c),
                                 reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                 nullptr);
          break;
        default:
          break;
      }
    }
    ++row;
  }
  sqlite3_finalize(st);
  workbook_close(book);
}

// Answers every message with OK, so that the exports' final messages keep no one waiting.
class AnswerOk : public qz::ModalResponder {
 public:
  int message(const qz::MessageRequest &request) override {
    last = request.text;
    return qz::mrOk;
  }
  int dialog(QDialog &) override { return qz::mrCancel; }
  QString last;
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir temporary;
  const QString dir = temporary.path();
  QDir().mkpath(dir + "/data");
  QDir().mkpath(dir + "/out");
  TDatabase db;
  bench::openMainDatabase(db, dir + "/data");
  std::printf("MS fill %.0f\n", timed([&] { fill(db); }));
  std::fflush(stdout);

  AnswerOk answers;
  qz::setModalResponder(&answers);
  QStringList shown;
  qz::desktop::setOpenHandler([&](const QString &target) {
    shown << target;
    return true;
  });

  // The dataset's part alone: the rows fetched and every cell read as text, as both exports
  // read them.
  auto walk = [&] {
    TQuery q;
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(ExportSql);
    return timed([&] {
      q.Open();
      QList<TField *> fields;
      for (const TExcelFieldName &c : Columns) fields << q.FieldByName(c.Name);
      long long chars = 0;
      for (q.First(); !q.Eof(); q.Next())
        for (TField *f : fields) chars += f->AsString().size();
      if (chars == 0) std::printf("# no text\n");
    });
  };

  // The query is the list window's: made before and freed after what is timed.
  auto exportTimed = [&](const std::function<void(TQuery &)> &exportRows) {
    TQuery q;
    q.DatabaseName = qz::db::MainDatabaseName;
    q.SetSQLText(ExportSql);
    return timed([&] {
      q.Open();
      exportRows(q);
    });
  };

  std::vector<double> xls, workbook, reference, referenceText, walks;
  // Round 0 warms up the pages of the database and the allocators and is not counted.
  for (int round = 0; round <= Rounds; ++round) {
    const QString out = dir + "/out/";
    reference.push_back(timed([&] { xlsxwriterExport(db, out + "reference.xlsx"); }));
    referenceText.push_back(timed([&] { xlsxwriterExport(db, out + "reference_text.xlsx", 7); }));
    walks.push_back(walk());
    xls.push_back(exportTimed([&](TQuery &q) {
      TDatasetToExcel writer;
      writer.Dataset = &q;
      writer.SaveToFile(out + "export.xls", Columns, {}, {});
    }));
    if (!answers.last.startsWith(QStringLiteral("数据成功导出到")))
      std::printf("# the .XLS export said: %s\n", qPrintable(answers.last));
    workbook.push_back(exportTimed([&](TQuery &q) {
      TQZExcel excel;
      excel.DataSet = &q;
      excel.ReportName = QStringLiteral("档案");
      excel.OutputFolder = out;
      excel.ExportToExcel(Columns, {}, {});
    }));
    for (const QString &file : shown) QFile::remove(file);
    if (shown.size() != 1) std::printf("# the workbook export showed %lld files\n", shown.size());
    shown.clear();
  }
  for (auto *v : {&xls, &workbook, &reference, &referenceText, &walks}) v->erase(v->begin());
  std::printf("# %d rows, .XLS %lld bytes, reference .xlsx %lld bytes\n", Rows,
              QFile(dir + "/out/export.xls").size(), QFile(dir + "/out/reference.xlsx").size());
  std::printf("MS dataset_walk %.1f\n", best(walks));
  report("xls_export_vs_xlsxwriter", best(xls), best(reference));
  report("workbook_export_vs_xlsxwriter", best(workbook), best(reference));
  // The text rule turns the nine-digit numbers into text cells, which cost libxlsxwriter more
  // than numbers: against a run that writes that column as text, what remains is the dataset walk
  // and the texts made of the values.
  report("workbook_export_vs_xlsxwriter_same_cell_kinds", best(workbook), best(referenceText));
  qz::desktop::setOpenHandler(nullptr);
  qz::setModalResponder(nullptr);
  return 0;
}
