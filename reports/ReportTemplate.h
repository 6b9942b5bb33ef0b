#pragma once
// One report page with the settings a template keeps beside its lines, and the one binary
// format of template files, template blobs and generated pages. Three versions are read
// (marks 0xAA55, 0xAA56, 0xAA57); only the newest is written. Widget-free: the grid control,
// the run time and the preview read and write through these routines.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "reports/ReportCell.h"

class QIODevice;

// A file that cannot be opened for reading; the message names it.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  QString ClassName() const override { return QStringLiteral("EFOpenError"); }
};

// The header and tail values of a template. The defaults are those of a new template on a
// machine without a printer (A4 at 96 dots per inch, margins 20, 20, 10 and 15 mm).
struct ReportPageSettings {
  qint32 PageWidth = 758;  // pixels
  qint32 PageHeight = 1037;
  qint32 LeftMargin = 77;  // pixels
  qint32 TopMargin = 77;
  qint32 RightMargin = 38;
  qint32 BottomMargin = 58;
  qint32 LeftMarginMm = 20;  // whole millimetres
  qint32 TopMarginMm = 20;
  qint32 RightMarginMm = 10;
  qint32 BottomMarginMm = 15;
  quint8 Reserved1 = 1;  // carried unchanged
  qint32 Reserved2 = 2000;
  qint32 Reserved3 = 1;
  // The printer's device-mode values chosen in the page setup; 0 when never set.
  qint32 PaperSize = 0;    // 256: a size of its own
  qint32 Orientation = 0;  // 1 portrait, 2 landscape
  qint32 PaperLength = 0;  // tenths of a millimetre
  qint32 PaperWidth = 0;
  // On generated pages the first line after the data rows; templates carry what they read.
  qint32 FooterStartLine = 0;

  bool operator==(const ReportPageSettings &) const = default;
};

class ReportPage : public ReportLineOwner {
 public:
  ReportPage();
  ~ReportPage() override;
  // Lines that the page held as their control are held by the page they move to.
  ReportPage(ReportPage &&other) noexcept;
  ReportPage &operator=(ReportPage &&other) noexcept;

  ReportPageSettings Settings;
  // Top to bottom; owned.
  std::vector<std::unique_ptr<TReportLine>> Lines;

  int LineCount() const { return int(Lines.size()); }
  TReportLine *Line(int index) const;
  // The cell at these positions, or null.
  TReportCell *CellAt(int line, int cell) const;
  TReportLine *AppendLine(std::unique_ptr<TReportLine> line);
  void Clear();

  // The layout pass: every master is measured, every line gets its height, numbers, tops
  // from the top margin down and rectangles. Other cells keep the heights they have.
  void UpdateLines();

  int LeftMarginPixels() const override { return Settings.LeftMargin; }

 private:
  void adoptLines(const ReportLineOwner *previous);
};

namespace qz::report {

inline constexpr quint16 TemplateMarkOldest = 0xAA55;   // no display formats, no pictures
inline constexpr quint16 TemplateMarkFormats = 0xAA56;  // display formats, no pictures
inline constexpr quint16 TemplateMark = 0xAA57;         // display formats and pictures

enum class TemplateStatus {
  Ok,
  UnknownVersion,  // the first two bytes are none of the three marks
  Malformed,       // cut short, a count or length beyond the bytes, an inconsistent merge
};

struct TemplateRead {
  TemplateStatus status = TemplateStatus::Malformed;
  quint16 version = 0;
  qint64 end = 0;   // where the template ended in the stream (when read)
  QString problem;  // what was wrong, for the log and the tests; never shown
  bool ok() const { return status == TemplateStatus::Ok; }
};

// The page in the newest version. Texts and display formats longer than 3000 GBK bytes are
// cut on a whole character; a cell references its master and slaves by their positions.
QByteArray templateBytes(const ReportPage &page);
// Writes at `position`; a device that fails raises EWriteError.
void writeTemplate(QIODevice &device, qint64 position, const ReportPage &page);
// Creates (replaces) the file; the old file stays whole when writing fails. Raises
// EFCreateError or EWriteError.
void saveTemplateFile(const QString &fileName, const ReportPage &page);

// Reads a template starting at `position` into `page`. Only a template that is complete and
// consistent replaces what `page` held: on any other answer `page` is unchanged, and the caller
// shows its own message. The lines read get `lineOwner` as their control; after reading, the
// layout pass runs (only merged masters and their slaves are measured again).
TemplateRead readTemplate(const QByteArray &bytes, qint64 position, ReportPage &page,
                          ReportLineOwner *lineOwner = nullptr);
TemplateRead readTemplate(QIODevice &device, qint64 position, ReportPage &page,
                          ReportLineOwner *lineOwner = nullptr);
// From position 0 of the file; a file that cannot be opened raises EFOpenError.
TemplateRead loadTemplateFile(const QString &fileName, ReportPage &page,
                              ReportLineOwner *lineOwner = nullptr);

// What is wrong with the merges of a page (a reference to itself, a slave above or beside its
// master, two slaves in one line, a chain, an owner that disagrees with the slave lists);
// empty when nothing is.
QString mergeProblem(const ReportPage &page);

}  // namespace qz::report
