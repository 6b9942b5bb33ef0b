// The report run time on 10,000 archives: a template of eight columns with row numbers, a
// page-of-pages footer and a total of the amount column, printed to the PDF printer (both
// passes and the drawing of every page) against LibreOffice converting an .xlsx of the same
// rows and columns (written by libxlsxwriter, with the header row repeated, page numbers in the
// footer and the total in a last row) to PDF in the same run. Also the memory the stored pages
// take and the peak memory of both. The preview of the same report: the time from the preview
// request to its first page shown, and the memory the stored pages take while it is open.
//   MS <name> <time>, RATIO <name> <ours / reference> (below 1 is faster or smaller),
//   MB <name> <memory>.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "platform/db/Aliases.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/print/QRPreview.h"
#include "platform/print/QRPrinter.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/Messages.h"
#include "reports/Preview.h"
#include "reports/ReportRunTime.h"
#include "reports/ReportTemplate.h"

namespace {

using bench::line;
using bench::median;
using bench::peakMb;
using bench::timed;

constexpr int Archives = 10000;
const int Rounds = bench::roundsFromEnvironment(3);

double amountOf(int i) { return (i % 100000) / 100.0; }

void fill(TDatabase &db) {
  bench::insertArchives(db.handle(), Archives, amountOf, QStringLiteral("001001"));
}

const QStringList Titles{"序号", "档案编号", "档案名称", "日期",
                         "库房", "金额",     "建档人",   "建档日期"};
const QList<int> Widths{45, 90, 145, 80, 70, 70, 55, 88};  // 643: A4 between the margins

TReportLine *addLine(ReportPage &page, const QStringList &texts, const QList<int> &widths) {
  TReportLine *l = page.AppendLine(std::make_unique<TReportLine>());
  l->OwnerControl = &page;
  qint32 left = page.Settings.LeftMargin;
  // 9 points, as the program's lists print.
  LogFont font = LogFont::defaultCellFont();
  font.lfHeight = -12;
  for (int i = 0; i < texts.size(); ++i) {
    TReportCell *cell = l->AppendCell(std::make_unique<TReportCell>());
    cell->SetLogFont(font);
    cell->SetCellLeft(left);
    cell->SetCellWidth(widths[i]);
    cell->SetCellText(texts[i]);
    left += widths[i];
  }
  return l;
}

ReportPage archiveTemplate() {
  ReportPage page;  // A4 at 96 dots per inch, margins 20, 20, 10 and 15 mm
  page.Settings.PaperSize = 9;
  page.Settings.Orientation = 1;
  addLine(page, {"档案目录"}, {643})->Cell(0)->HorzAlign = 1;
  addLine(page, Titles, Widths);
  TReportLine *data = addLine(page,
                              {"<序号>", "[档案编号]", "[档案名称]", "[日期]", "[库房]", "[金额]",
                               "[建档人]", "[建档日期]"},
                              Widths);
  data->Cell(5)->SetCellDispFormt("0,.00");
  data->Cell(5)->HorzAlign = 2;
  addLine(page, {"<PAGENUM/>"}, {643})->Cell(0)->HorzAlign = 1;
  TReportLine *total = addLine(page, {"合计", "<SUM(6)>"}, {500, 143});
  total->Cell(1)->SetCellDispFormt("0,.00");
  total->Cell(1)->HorzAlign = 2;
  page.UpdateLines();
  return page;
}

TPrintFieldsArray printFields() {
  const QStringList fields{"ARCHIVE_ID",    "ARCHIVE_NAME", "DATE_FIELD1", "TEXT_FIELD2",
                           "NUMBER_FIELD1", "CREATE_NAME",  "CREATE_DATE"};
  TPrintFieldsArray list;
  for (int i = 0; i < fields.size(); ++i)
    list << TPrintFields{fields[i], Titles[i + 1], "M", true, true};
  return list;
}

// The PDF printer alone, writing where the bench says.
class BenchPrinters : public TPrinterService {
 public:
  QString file;
  QStringList PrinterNames() override { return {}; }
  QString DefaultPrinterName() override { return {}; }
  std::optional<Settings> PrinterSettings(const QString &) override { return std::nullopt; }
  QString ChoosePdfFile(QWidget *, const QString &) override { return file; }
};

void writeWorkbook(const QString &path) {
  lxw_workbook *workbook = workbook_new(path.toUtf8().constData());
  lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format *money = workbook_add_format(workbook);
  format_set_num_format(money, "#,##0.00");
  worksheet_set_paper(sheet, 9);
  worksheet_repeat_rows(sheet, 0, 0);
  worksheet_set_footer(sheet, "&C&P/&N");
  worksheet_fit_to_pages(sheet, 1, 0);
  for (int c = 0; c < Titles.size(); ++c)
    worksheet_write_string(sheet, 0, lxw_col_t(c), Titles[c].toUtf8().constData(), nullptr);
  for (int i = 0; i < Archives; ++i) {
    const bench::ArchiveRow r = bench::archiveRow(i);
    const lxw_row_t row = lxw_row_t(i + 1);
    worksheet_write_number(sheet, row, 0, i + 1, nullptr);
    worksheet_write_string(sheet, row, 1, r.archiveId.toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, row, 2, r.name.toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, row, 3, r.date.toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, row, 4, r.place.toUtf8().constData(), nullptr);
    worksheet_write_number(sheet, row, 5, amountOf(i), money);
    worksheet_write_string(sheet, row, 6, "张三", nullptr);
    worksheet_write_string(sheet, row, 7, "2024-03-05", nullptr);
  }
  const lxw_row_t last = lxw_row_t(Archives + 1);
  worksheet_write_string(sheet, last, 0, "合计", nullptr);
  worksheet_write_formula(sheet, last, 5,
                          QString("=SUM(F2:F%1)").arg(Archives + 1).toUtf8().constData(), money);
  workbook_close(workbook);
}

bool convertWithLibreOffice(const QString &profile, const QString &xlsx, const QString &outDir) {
  QProcess office;
  office.start("soffice", {"-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                           "pdf", "--outdir", outDir, xlsx});
  return office.waitForFinished(600000) && office.exitCode() == 0;
}

int pdfPages(const QString &file) {
  QProcess info;
  info.start("pdfinfo", {file});
  info.waitForFinished(60000);
  const QString out = QString::fromUtf8(info.readAllStandardOutput());
  const qsizetype at = out.indexOf("Pages:");
  return at < 0 ? -1 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
}

// Answers the preview window in place of the user: it is shown, its first page painted, what
// it holds noted, and it is closed.
class PreviewTimer : public qz::ModalResponder {
 public:
  std::chrono::steady_clock::time_point requested;
  std::vector<double> firstPage;
  qint64 storedBytes = 0;
  double rssMb = 0;
  int pages = 0, templateLines = 0, runTimeLines = -1;
  const TReportRunTime *rt = nullptr;

  int message(const qz::MessageRequest &) override { return qz::mrOk; }
  int dialog(QDialog &dialog) override {
    auto *form = qobject_cast<TPreviewForm *>(&dialog);
    if (!form) return qz::mrCancel;
    form->show();
    QCoreApplication::processEvents();
    form->ScrollBox1->widget()->grab();
    firstPage.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requested)
            .count());
    storedBytes = 0;
    for (const QByteArray &page : rt->PageStreams()) storedBytes += page.size();
    pages = int(rt->PageStreams().size());
    templateLines = rt->Template().LineCount();
    runTimeLines = rt->PageLines().LineCount();
    rssMb = bench::residentMb();
    form->close();
    return qz::mrCancel;
  }
};

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qz::fonts::installFontAlias();
  QApplication app(argc, argv);
  QTemporaryDir temporary;
  const QString dir = temporary.path();
  TDatabase db;
  bench::openMainDatabase(db, dir);
  fill(db);

  const QString pdf = dir + "/report.pdf";
  BenchPrinters printers;
  printers.file = pdf;
  TQRPrinter::SetPrinterService(&printers);

  QWidget window;
  window.setObjectName("ArchiveForm");
  TQuery query(&window);
  query.setObjectName("Query");
  query.DatabaseName = qz::db::MainDatabaseName;
  query.SetSQLText("SELECT * FROM QZ_ARCHIVE_MASTER_TABLE ORDER BY ARCHIVE_ID");
  TReportRunTime rt;
  rt.PrintFields = printFields();
  rt.ReportTitle = "档案目录";
  if (!rt.LoadFromStream(qz::report::templateBytes(archiveTemplate()), 0)) return 1;
  rt.SetData = {"SetDataSet(M,ArchiveForm.Query);"};

  const QString xlsx = dir + "/archives.xlsx";
  writeWorkbook(xlsx);
  const QString profile = dir + "/office-profile";
  // The first conversion sets up LibreOffice's profile; the first print loads the fonts.
  if (!convertWithLibreOffice(profile, xlsx, dir)) {
    std::printf("# LibreOffice failed\n");
    return 1;
  }
  rt.Print(true);

  std::vector<double> ours, office;
  qint64 stored = 0;
  for (int round = 0; round < Rounds; ++round) {
    QFile::remove(pdf);
    ours.push_back(timed([&] { rt.Print(true); }));
    stored = 0;
    for (const QByteArray &page : rt.PageStreams()) stored += page.size();
    office.push_back(timed([&] { convertWithLibreOffice(profile, xlsx, dir); }));
  }
  // The passes alone, as printing runs them.
  rt.SetSetData(rt.SetData);
  int pages = 0;
  line("MS", "counting_pass", timed([&] { pages = rt.Paginate(false, 0); }));
  line("MS", "storing_pass", timed([&] { rt.Paginate(true, pages); }));
  rt.EmptyRegistry();
  std::printf("# %d pages printed, %lld stored pages in memory; LibreOffice %d pages\n",
              pdfPages(pdf), qlonglong(rt.PageStreams().size()), pdfPages(dir + "/archives.pdf"));
  const double print = median(ours), reference = median(office);
  line("MS", "print_pdf", print);
  line("MS", "libreoffice_pdf", reference);
  line("RATIO", "print_pdf_vs_libreoffice", print / reference);
  const double storedMb = double(stored) / 1048576.0;
  const double selfMb = peakMb(RUSAGE_SELF), officeMb = peakMb(RUSAGE_CHILDREN);
  line("MB", "stored_pages", storedMb);
  line("MB", "print_peak_rss", selfMb);
  line("MB", "libreoffice_peak_rss", officeMb);
  line("RATIO", "stored_pages_vs_libreoffice_peak_rss", storedMb / officeMb);
  line("RATIO", "print_peak_rss_vs_libreoffice", selfMb / officeMb);

  // The preview of the same report.
  InstallReportPreview();
  PreviewTimer preview;
  preview.rt = &rt;
  qz::setModalResponder(&preview);
  for (int round = 0; round < Rounds; ++round) {
    preview.requested = std::chrono::steady_clock::now();
    rt.PrintPreview(true);
  }
  qz::setModalResponder(nullptr);
  std::printf(
      "# preview of %d pages; lines alive while it is open: the template's %d, the run "
      "time's page %d, the preview's one page\n",
      preview.pages, preview.templateLines, preview.runTimeLines);
  line("MS", "preview_first_page", median(preview.firstPage));
  line("MB", "preview_stored_pages", double(preview.storedBytes) / 1048576.0);
  line("MB", "preview_rss", preview.rssMb);
  // QZ_BENCH_PDF keeps a copy of the printed report, to look at.
  if (const QString keep = qEnvironmentVariable("QZ_BENCH_PDF"); !keep.isEmpty()) {
    QFile::remove(keep);
    QFile::copy(pdf, keep);
  }
  TQRPrinter::SetPrinterService(nullptr);
  return 0;
}
