#pragma once
// A print service of the tests' own: its printers, their settings and the PDF printer's file
// are what a test sets. A printer of the service prints into a PDF file of its own name, so
// that a test sees what reached it. Header-only; put in place with PrinterServiceScope.
#include <QList>
#include <QPrinter>
#include <QString>
#include <optional>

#include "platform/print/QRPrinter.h"

namespace qz::test {

class FakePrinters : public TPrinterService {
 public:
  struct Printer {
    QString name;
    // Nothing: the printer gives no settings (`settingsFromAsk` > 1: only from that ask on).
    std::optional<Settings> settings = Settings{QPageSize(QPageSize::A4)};
    int settingsFromAsk = 1;
    int asked = 0;
  };

  QList<Printer> printers;
  QString defaultName;
  bool pdfPrinter = true;
  // The PDF printer's file without the file dialog; empty: the file dialog asks.
  QString pdfFile;
  // Where the service's printers print.
  QString outputFolder;

  QStringList PrinterNames() override {
    QStringList names;
    for (const Printer &p : printers) names << p.name;
    return names;
  }
  QString DefaultPrinterName() override { return defaultName; }
  std::optional<Settings> PrinterSettings(const QString &name) override {
    for (Printer &p : printers) {
      if (p.name != name) continue;
      ++p.asked;
      if (p.asked < p.settingsFromAsk) return std::nullopt;
      return p.settings;
    }
    return std::nullopt;
  }
  bool OffersPdfPrinter() override { return pdfPrinter; }
  QString ChoosePdfFile(QWidget *owner, const QString &documentName) override {
    if (!pdfFile.isEmpty()) return pdfFile;
    return TPrinterService::ChoosePdfFile(owner, documentName);
  }
  void SelectPrinter(QPrinter &printer, const QString &name) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(outputFolder + "/" + name + ".pdf");
  }
};

class PrinterServiceScope {
 public:
  explicit PrinterServiceScope(TPrinterService &service) {
    TQRPrinter::SetPrinterService(&service);
  }
  ~PrinterServiceScope() { TQRPrinter::SetPrinterService(nullptr); }
  PrinterServiceScope(const PrinterServiceScope &) = delete;
  PrinterServiceScope &operator=(const PrinterServiceScope &) = delete;
};

}  // namespace qz::test
