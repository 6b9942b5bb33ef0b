// The printer routines over the print service seam: the printer list and the current printer,
// whether a printer is installed, the current printer's device mode (and what a change of it
// reaches), a printer without settings, and printing without the print dialog, where the PDF
// printer asks for its file and a cancel writes nothing.
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <functional>

#include "platform/core/Exceptions.h"
#include "platform/print/QRPrinter.h"
#include "tests/platform/print/FakePrinters.h"
#include "tests/support/QzTest.h"

namespace {

using qz::test::FakePrinters;
using qz::test::PrinterServiceScope;
using qz::test::QzTest;
using Settings = TPrinterService::Settings;

// The four members a freshly locked device mode is expected to mark as set. Both expected modes in
// the table below carry this mask, so a lock that left one bit out would fail there.
constexpr quint32 AllFields = TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERSIZE |
                              TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;

// The page size of a PDF file's first page in millimetres, by pdfinfo.
QSizeF pdfPageMm(const QString &file) {
  // Reads the size from pdfinfo's output, which is in points of 1/72 inch: 612 x 792 pts gives 612
  // * 25.4 / 72 = 215.9 mm by 279.4 mm. When pdfinfo does not finish or prints no such line, the
  // result is a default QSizeF of -1 by -1, which no size check here accepts.
  QProcess info;
  info.start("pdfinfo", {file});
  if (!info.waitForFinished(30000)) return {};
  static const QRegularExpression size(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)");
  const auto m = size.match(QString::fromUtf8(info.readAllStandardOutput()));
  if (!m.hasMatch()) return {};
  return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
}

// Gives -1 when pdfinfo does not finish or names no page count, so that a failed read cannot pass
// for an expected number of pages.
int pdfPages(const QString &file) {
  QProcess info;
  info.start("pdfinfo", {file});
  if (!info.waitForFinished(30000)) return -1;
  static const QRegularExpression pages(R"(Pages:\s+(\d+))");
  const auto m = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A printer object with two pages of a frame each.
void twoPages(TQRPrinter &printer) {
  // The title matters beyond the document itself: the file dialog's suggested name is checked
  // against it.
  printer.Title = QStringLiteral("档案目录");
  printer.SetPagePainter(2, [](QPainter &painter, const QRectF &page, int) {
    painter.drawRect(page.adjusted(10, 10, -10, -10));
  });
}

// The fixture only holds the service. Each test puts it in place itself with a
// PrinterServiceScope, local to the test body, so the pointer is withdrawn before the member is
// destroyed.
class PrinterRoutines : public QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    // Service printers write to this folder under their own names, so a print to "Office" is found
    // as Office.pdf in the test's temporary folder.
    service.outputFolder = tempPath();
  }
  FakePrinters service;
};

// One row of the table: how the service is set up, and what the static printer routines must then
// report about the current printer.
struct Case {
  const char *what;
  std::function<void(FakePrinters &)> setUp;
  bool installed;
  // Expected of the current printer's device mode; empty: none, the lock raises.
  std::optional<TDeviceMode> mode;
  QSizeF printableMm;  // the printable page, millimetres (within half a millimetre)
};

TEST_F(PrinterRoutines, OneTableOverTheSeam) {
  // Lengths are in tenths of a millimetre, with the paper length before the width: 2970 and 2100
  // stand for 297 x 210 mm. The 1 before the paper code is portrait, and 9 is the code of A4.
  const TDeviceMode a4{AllFields, 1, 9, 2970, 2100};
  const TDeviceMode letter{AllFields, 1, 1, 2794, 2159};
  Settings withMargins{QPageSize(QPageSize::Letter)};
  // Left and right take 5 + 5 mm and top and bottom 4 + 6 mm, so the printable page is 10 mm
  // smaller each way: 205.9 x 269.4 mm. The device mode still carries the full paper size.
  withMargins.MinimumMargins = QMarginsF(5, 4, 5, 6);
  withMargins.Resolution = 300;
  Settings unreadable;  // no page size, no resolution
  const Case cases[] = {
      {"no printer at all", [](FakePrinters &s) { s.pdfPrinter = false; }, false, std::nullopt, {}},
      {"the PDF printer alone", [](FakePrinters &) {}, true, a4, {210, 297}},
      {"the service's default printer comes first",
       [&](FakePrinters &s) {
         s.printers = {{"Office", withMargins}, {"Hall"}};
         s.defaultName = "Office";
       },
       true,
       letter,
       {215.9 - 10, 279.4 - 10}},
      {"a printer without settings",
       [](FakePrinters &s) {
         s.printers = {{"Broken", std::nullopt}};
         s.defaultName = "Broken";
       },
       true,
       std::nullopt,
       {}},
      {"a printer giving its settings when asked again",
       [](FakePrinters &s) {
         s.printers = {{"Slow"}};
         // The first ask gets nothing and the second the A4 settings, so the row passes only if
         // the lock asks again after a failure.
         s.printers[0].settingsFromAsk = 2;
         s.defaultName = "Slow";
       },
       true,
       a4,
       {210, 297}},
      {"a printer without readable information: A4 portrait",
       [&](FakePrinters &s) {
         // Unlike "Broken", this printer does answer, but with settings that hold nothing usable.
         // That must end in A4 portrait and not in an exception.
         s.printers = {{"Mute", unreadable}};
         s.defaultName = "Mute";
       },
       true,
       a4,
       {210, 297}},
      {"service printers without a default: the PDF printer",
       [](FakePrinters &s) {
         // The A3 size is there to tell the printers apart: had the first service printer been
         // taken instead of the PDF printer, the mode would not be A4.
         s.printers = {{"Hall", Settings{QPageSize(QPageSize::A3)}}};
       },
       true,
       a4,
       {210, 297}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new service for each row starts the ask counters at zero. It is declared before the scope,
    // so it outlives its time as the installed service.
    FakePrinters fake;
    c.setUp(fake);
    PrinterServiceScope scope(fake);
    EXPECT_EQ(TQRPrinter::IsPrinterInstalled(), c.installed);
    EXPECT_EQ(TQRPrinter::PrinterIndex() >= 0, c.installed);
    // Without an expected mode the lock has to raise, with exactly this message, both for a
    // missing printer and for one without settings.
    if (!c.mode) {
      try {
        TQRPrinter::InitPrinterDevMode();
        ADD_FAILURE() << "no exception";
      } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Could Not Initialize TdeviceMode Structure"));
      }
      // Only a printer without settings is held to a number: two asks in all, the first and one
      // repeat. The counter has run since the row began, so the installed and index checks above
      // must not have asked for settings either.
      for (const FakePrinters::Printer &p : fake.printers)
        EXPECT_EQ(p.asked, p.settings ? p.asked : 2) << "asked once more";
      continue;
    }
    // The lock is declared after the scope and so is released first, while the row's service is
    // still in place.
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    EXPECT_EQ(mode->dmFields, c.mode->dmFields);
    EXPECT_EQ(mode->dmPaperSize, c.mode->dmPaperSize);
    EXPECT_EQ(mode->dmOrientation, c.mode->dmOrientation);
    EXPECT_EQ(mode->dmPaperLength, c.mode->dmPaperLength);
    EXPECT_EQ(mode->dmPaperWidth, c.mode->dmPaperWidth);
    // Pixels are turned back into millimetres with each axis's own resolution. At 300 dpi a pixel
    // is about 0.085 mm, so rounding to whole pixels stays well within the half millimetre
    // allowed.
    const double mmX = 25.4 / mode.LogPixelsX(), mmY = 25.4 / mode.LogPixelsY();
    EXPECT_NEAR(mode.PageSizePixels().width() * mmX, c.printableMm.width(), 0.5);
    EXPECT_NEAR(mode.PageSizePixels().height() * mmY, c.printableMm.height(), 0.5);
  }
}

TEST_F(PrinterRoutines, TheSystemsServiceEndsWithThePdfPrinter) {
  // No scope here: the list comes from the machine the test runs on. Its printers are unknown, so
  // only the closing PDF entry is checked.
  const QList<TPrinterEntry> list = TQRPrinter::Printers();
  ASSERT_FALSE(list.isEmpty());
  EXPECT_TRUE(list.last().IsPdf);
  EXPECT_TRUE(TQRPrinter::IsPrinterInstalled());
  EXPECT_NO_THROW(TQRPrinter::InitPrinterDevMode());
}

TEST_F(PrinterRoutines, TheCurrentPrinterIsProgramWide) {
  service.printers = {{"Office"}, {"Hall"}};
  service.defaultName = "Hall";
  PrinterServiceScope scope(service);
  const QList<TPrinterEntry> list = TQRPrinter::Printers();
  // Two service printers and the PDF printer after them. The count is asserted because the lines
  // below index into the list.
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[2].Name, TQRPrinter::PdfPrinterName());
  EXPECT_TRUE(list[2].IsPdf);
  EXPECT_TRUE(list[1].IsDefault);
  // Nothing has been chosen under this service yet, so the current printer is its default, "Hall"
  // at index 1.
  EXPECT_EQ(TQRPrinter::PrinterIndex(), 1);
  TQRPrinter::SetPrinterIndex(2);
  EXPECT_TRUE(TQRPrinter::CurrentPrinter()->IsPdf);
  EXPECT_EQ(TQRPrinter::InitPrinterDevMode().Printer().Name, TQRPrinter::PdfPrinterName());
  TQRPrinter::SetPrinterIndex(0);
  EXPECT_EQ(TQRPrinter::CurrentPrinter()->Name, QStringLiteral("Office"));
  // A printer that went away gives way to the default again.
  service.printers.removeFirst();
  // The service was changed in place, without being installed again, so the current printer has to
  // be worked out from its present list.
  EXPECT_EQ(TQRPrinter::CurrentPrinter()->Name, QStringLiteral("Hall"));
}

TEST_F(PrinterRoutines, ChangesReachThePrinterWhenUnlocked) {
  PrinterServiceScope scope(service);
  {
    // The block ends the lock: the changes are handed over when the mode is destroyed, and the
    // next lock must already see them.
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    mode->dmOrientation = TDeviceMode::DMORIENT_LANDSCAPE;
    mode->dmPaperSize = TDeviceMode::DMPAPER_A5;
    // The mask is replaced, not extended, so only orientation and paper code count. The length and
    // width still hold the former paper's values and must not be applied; the new ones follow from
    // the A5 code.
    mode->dmFields = TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERSIZE;
  }
  TPrinterDevMode a5 = TQRPrinter::InitPrinterDevMode();
  EXPECT_EQ(a5->dmPaperSize, 11);
  EXPECT_EQ(a5->dmOrientation, 2);
  // Length and width describe the sheet upright even in landscape: 210 mm long and 148 mm wide.
  // Only the page size in pixels is turned.
  EXPECT_EQ(a5->dmPaperLength, 2100);
  EXPECT_EQ(a5->dmPaperWidth, 1480);
  EXPECT_GT(a5.PageSizePixels().width(), a5.PageSizePixels().height()) << "landscape";
  // A member whose bit is not set stays as it was.
  a5->dmPaperSize = TDeviceMode::DMPAPER_A3;
  a5->dmFields = TDeviceMode::DM_ORIENTATION;
  a5->dmOrientation = TDeviceMode::DMORIENT_PORTRAIT;
  // Unlocked by hand because the variable lives to the end of the test, while the next lock has to
  // see the change now.
  a5.Unlock();
  TPrinterDevMode portrait = TQRPrinter::InitPrinterDevMode();
  EXPECT_EQ(portrait->dmPaperSize, 11);
  EXPECT_EQ(portrait->dmOrientation, 1);
}

TEST_F(PrinterRoutines, ASizeOfItsOwnReachesThePage) {
  // The shell's exit code is nonzero when pdfinfo is not on the path. The test is then skipped,
  // since the file's page size could not be read.
  if (QProcess::execute("sh", {"-c", "command -v pdfinfo >/dev/null"}) != 0)
    GTEST_SKIP() << "pdfinfo missing";
  // With a file set, the service answers for the PDF printer at once and no file dialog opens.
  service.pdfFile = tempPath() + "/own.pdf";
  PrinterServiceScope scope(service);
  {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    // The user code, 256, makes the width and length count: 1000 and 1500 tenths are a page of 100
    // x 150 mm.
    mode->dmPaperSize = TDeviceMode::DMPAPER_USER;
    mode->dmPaperWidth = 1000;
    mode->dmPaperLength = 1500;
    mode->dmFields |=
        TDeviceMode::DM_PAPERSIZE | TDeviceMode::DM_PAPERWIDTH | TDeviceMode::DM_PAPERLENGTH;
  }
  TPrinterDevMode own = TQRPrinter::InitPrinterDevMode();
  EXPECT_EQ(own->dmPaperSize, 256);
  EXPECT_EQ(own->dmPaperWidth, 1000);
  EXPECT_EQ(own->dmPaperLength, 1500);
  EXPECT_NEAR(own.PageSizePixels().width() * 25.4 / own.LogPixelsX(), 100, 0.5);
  EXPECT_NEAR(own.PageSizePixels().height() * 25.4 / own.LogPixelsY(), 150, 0.5);
  // Released before the next block locks the same printer with another size.
  own.Unlock();
  // Of A4's size, it keeps its own code.
  {
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    // 210 x 297 mm is exactly A4, yet the code must stay 256 and not turn into 9. The mask needs
    // no change, as the lock delivers the width and length bits set.
    mode->dmPaperWidth = 2100;
    mode->dmPaperLength = 2970;
  }
  EXPECT_EQ(TQRPrinter::InitPrinterDevMode()->dmPaperSize, 256);
  {
    // Puts the 100 x 150 mm back, since the print below is measured against it.
    TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode();
    mode->dmPaperWidth = 1000;
    mode->dmPaperLength = 1500;
  }

  TQRPrinter printer;
  twoPages(printer);
  ASSERT_TRUE(printer.PrintToCurrentPrinter());
  const QSizeF page = pdfPageMm(service.pdfFile);
  EXPECT_NEAR(page.width(), 100, 0.5);
  EXPECT_NEAR(page.height(), 150, 0.5);
  EXPECT_EQ(pdfPages(service.pdfFile), 2);
}

TEST_F(PrinterRoutines, APrintWithoutDialogToThePdfPrinterAsksForTheFile) {
  if (QProcess::execute("sh", {"-c", "command -v pdfinfo >/dev/null"}) != 0)
    GTEST_SKIP() << "pdfinfo missing";
  // No service printers and no file set: the PDF printer is current, and the service passes the
  // question on to the real file dialog.
  PrinterServiceScope scope(service);
  TQRPrinter printer;
  twoPages(printer);
  const QDir folder(tempPath());
  // Taken before the cancelled print, so that even an empty file left behind would show in the
  // comparison.
  const QStringList before = folder.entryList(QDir::Files);

  responder().onDialog([](QDialog &d) {
    // The cast checks the kind of dialog as well; the guard below keeps a wrong dialog a failed
    // expectation instead of a null access.
    auto *dialog = qobject_cast<QFileDialog *>(&d);
    EXPECT_TRUE(dialog) << "the file dialog asks";
    if (dialog) {
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    }
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(printer.PrintToCurrentPrinter());
  EXPECT_EQ(folder.entryList(QDir::Files), before) << "a cancel writes nothing";

  const QString file = tempPath() + "/list.pdf";
  responder().onDialog([&](QDialog &d) {
    auto &dialog = static_cast<QFileDialog &>(d);
    // The suggested name comes from the printer object's title. The handler then picks list.pdf
    // instead, so the checks below show that the chosen name is the one written to.
    EXPECT_TRUE(dialog.selectedFiles().value(0).endsWith(QStringLiteral("档案目录.pdf")));
    dialog.selectFile(file);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(printer.PrintToCurrentPrinter());
  EXPECT_EQ(pdfPages(file), 2);
  const QSizeF page = pdfPageMm(file);
  EXPECT_NEAR(page.width(), 210, 0.5);
  EXPECT_NEAR(page.height(), 297, 0.5);
}

TEST_F(PrinterRoutines, APrintWithoutDialogReachesAServicePrinter) {
  if (QProcess::execute("sh", {"-c", "command -v pdfinfo >/dev/null"}) != 0)
    GTEST_SKIP() << "pdfinfo missing";
  Settings letter{QPageSize(QPageSize::Letter)};
  letter.MinimumMargins = QMarginsF(5, 5, 5, 5);
  service.printers = {{"Office", letter}};
  service.defaultName = "Office";
  PrinterServiceScope scope(service);
  TQRPrinter printer;
  twoPages(printer);
  // Pages 2 to 2 of the two painted, hence a file with a single page.
  ASSERT_TRUE(printer.PrintToCurrentPrinter(nullptr, 2, 2));
  const QString file = tempPath() + "/Office.pdf";
  EXPECT_EQ(pdfPages(file), 1);
  // The file has the full Letter width; the 5 mm margins do not make the sheet smaller.
  EXPECT_NEAR(pdfPageMm(file).width(), 215.9, 0.5);

  // A printer without settings stops the print with its message.
  service.printers = {{"Broken", std::nullopt}};
  service.defaultName = "Broken";
  TQRPrinter::SetPrinterService(&service);
  EXPECT_THROW(printer.PrintToCurrentPrinter(), Exception);
}

// The printer check before a report is shown or printed: read afresh through the seam, the PDF
// printer always answering, one warning when the current printer cannot be read.
TEST_F(PrinterRoutines, ThePrinterCheckReadsTheCurrentPrinterAfresh) {
  // One row: the state of the service, and whether the current printer counts as readable in it.
  struct Check {
    const char *what;
    std::function<void(FakePrinters &)> setUp;
    bool readable;
  };
  const Check checks[] = {
      {"the PDF printer", [](FakePrinters &) {}, true},
      {"a readable printer",
       [](FakePrinters &s) {
         s.printers = {{"Office"}};
         s.defaultName = "Office";
       },
       true},
      {"settings only at the second ask",
       [](FakePrinters &s) {
         // The last value is settingsFromAsk. Since the counter runs on, CurrentPrinterReadable
         // meets the empty first answer and has to ask again itself.
         s.printers = {{"Office", Settings{QPageSize(QPageSize::A4)}, 2}};
         s.defaultName = "Office";
       },
       true},
      {"a printer without settings",
       [](FakePrinters &s) {
         s.printers = {{"Office", std::nullopt}};
         s.defaultName = "Office";
       },
       false},
      {"the printer chosen is gone",
       [](FakePrinters &s) {
         s.printers = {{"Office"}, {"Room"}};
         // Chooses "Room", which the next line removes. CurrentPrinter gives way to the default in
         // such a case, but the check must report the chosen printer as unreadable.
         TQRPrinter::SetPrinterIndex(1);
         s.printers = {{"Office"}};
       },
       false},
      {"no printer at all",
       [](FakePrinters &s) {
         s.pdfPrinter = false;
         s.printers.clear();
       },
       false},
  };
  for (const Check &c : checks) {
    FakePrinters fake;
    // Installed before the row's setup runs, because one setup chooses a printer by index and
    // needs this service in place for that.
    PrinterServiceScope scope(fake);
    c.setUp(fake);
    EXPECT_EQ(TQRPrinter::CurrentPrinterReadable(), c.readable) << c.what;
    // The answer is queued just before the call that shows the warning. verifyAllUsed then shows
    // that it was taken, so an unreadable printer cannot pass without its message.
    if (!c.readable) responder().answer("打印机错误或打印机驱动程序错误 !", 1);
    EXPECT_EQ(TQRPrinter::ReadPrinterDriverName(), c.readable) << c.what;
    responder().verifyAllUsed();
  }
  // One warning for each of the three unreadable rows; CurrentPrinterReadable adds none of its
  // own.
  ASSERT_EQ(responder().messages().size(), 3);
  for (const auto &seen : responder().messages()) {
    EXPECT_EQ(seen.title, "提示信息");
    EXPECT_EQ(seen.icon, qz::MessageIcon::Warning);
  }

  // Settings read once are not trusted for the check: a printer that went is told.
  service.printers = {{"Office"}};
  service.defaultName = "Office";
  PrinterServiceScope scope(service);
  { TPrinterDevMode mode = TQRPrinter::InitPrinterDevMode(); }
  // Withdrawn after a lock has already read these settings successfully, so a check answering from
  // that earlier read would wrongly say readable.
  service.printers[0].settings = std::nullopt;
  EXPECT_FALSE(TQRPrinter::CurrentPrinterReadable());
}

}  // namespace
