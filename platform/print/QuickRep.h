#pragma once
// A report of bands over a dataset, in place of the band reports the windows print their fixed
// lists with. Each band has a height and controls placed on it in millimetres: fixed labels,
// fields of the report's dataset, system data (page and detail numbers, the date) and lines.
// Preparing walks the dataset from its first row and fills the report's printer object with
// pages: the title band on the first page, the page header and the column header at the top of
// every page, one detail band per row while there is room (and while the line setting allows),
// the summary after the last row and the page footer at the bottom of every page.
#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/print/QRPrinter.h"

class QWidget;
class TDataSet;
class TQuickRep;

enum TQRBandType { rbTitle, rbPageHeader, rbColumnHeader, rbDetail, rbSummary, rbPageFooter };

// A control placed on a band.
class TQRPrintable {
 public:
  virtual ~TQRPrintable() = default;

  QString Name;
  QRectF Rect;  // millimetres from the band's top-left corner
  QFont Font;
  int Alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool Enabled = true;

  // Adds what the control prints to the page, the band's top-left corner at `origin` (mm).
  virtual void Print(const TQuickRep &report, const QPointF &origin, TQRPreparedPage &page) const;

 protected:
  virtual QString PrintText(const TQuickRep &report) const = 0;
};

class TQRLabel : public TQRPrintable {
 public:
  QString Caption;

 protected:
  QString PrintText(const TQuickRep &) const override { return Caption; }
};

// A field of the report's dataset, as text, at the row being printed.
class TQRDBText : public TQRPrintable {
 public:
  QString DataField;

 protected:
  QString PrintText(const TQuickRep &report) const override;
};

enum TQRSysDataType { qrsDate, qrsTime, qrsDateTime, qrsPageNumber, qrsDetailNo, qrsReportTitle };

// `Text` followed by a value of the report's run.
class TQRSysData : public TQRPrintable {
 public:
  TQRSysDataType Data = qrsDate;
  QString Text;

 protected:
  QString PrintText(const TQuickRep &report) const override;
};

class TQRShape : public TQRPrintable {
 public:
  enum Shape { HorLine, VertLine, Rectangle };
  Shape Kind = HorLine;
  double PenWidth = 0.2;  // millimetres

  void Print(const TQuickRep &report, const QPointF &origin, TQRPreparedPage &page) const override;

 protected:
  QString PrintText(const TQuickRep &) const override { return QString(); }
};

class TQRBand {
 public:
  TQRBand(TQRBandType type, double height) : BandType(type), Height(height) {}

  TQRBandType BandType;
  double Height;  // millimetres
  bool Enabled = true;

  // A new control of the band, owned by it.
  template <class Control>
  Control *Add(const QRectF &rect) {
    auto control = std::make_unique<Control>();
    control->Rect = rect;
    control->Font = DefaultFont;
    Control *raw = control.get();
    controls_.push_back(std::move(control));
    return raw;
  }
  TQRLabel *AddLabel(const QRectF &rect, const QString &caption,
                     int alignment = Qt::AlignLeft | Qt::AlignVCenter);
  TQRDBText *AddDBText(const QRectF &rect, const QString &dataField,
                       int alignment = Qt::AlignLeft | Qt::AlignVCenter);
  TQRSysData *AddSysData(const QRectF &rect, TQRSysDataType data, const QString &text = QString(),
                         int alignment = Qt::AlignLeft | Qt::AlignVCenter);
  TQRShape *AddLine(double left, double top, double width, double penWidth = 0.2);

  // The font new controls start with.
  QFont DefaultFont;

  void Print(const TQuickRep &report, const QPointF &origin, TQRPreparedPage &page) const;
  const std::vector<std::unique_ptr<TQRPrintable>> &Controls() const { return controls_; }

 private:
  std::vector<std::unique_ptr<TQRPrintable>> controls_;
};

class TQuickRep : public QObject {
  Q_OBJECT

 public:
  explicit TQuickRep(QObject *owner = nullptr);
  ~TQuickRep() override;

  QString ReportTitle;
  QPointer<TDataSet> DataSet;
  // The paper and its margins (millimetres); the bands fill the width between the margins.
  QPageLayout Page;
  // The line setting of the report's controller: at most this many detail rows on a page
  // (0: as many as fit).
  int LinesPerPage = 0;
  // The font bands start with.
  QFont Font;

  // A band of the report, owned by it; one band of each type.
  TQRBand *AddBand(TQRBandType type, double height);
  TQRBand *Band(TQRBandType type) const;

  // At the start of every page, before its bands print.
  std::function<void(TQuickRep &report)> OnStartPage;
  // Runs in place of the report's own preview with the new, still empty printer object
  // (QRPrinter()), which it hands to a preview window; the pages follow it as they are made.
  std::function<void(TQuickRep &report)> OnPreview;

  // Fills a new printer object with the pages. The dataset's current row is kept.
  void Prepare();
  // The pages of the last preparation (none before the first).
  std::shared_ptr<TQRPrinter> QRPrinter() const { return printer_; }
  // Hands a new printer object to OnPreview, then prepares the pages into it.
  void Preview();
  // Prepares and prints through the print dialog; false when cancelled or failed.
  bool Print(QWidget *owner = nullptr);

  // While preparing: the page being made (from 1) and the number of the detail row being
  // printed (from 1); afterwards the page count and the row count.
  int PageNumber() const { return pageNumber_; }
  int RecordNumber() const { return recordNumber_; }
  bool Preparing() const { return preparing_; }
  // The date and time the preparation started.
  QDateTime PrintMoment() const { return printMoment_; }

 private:
  void newPrinter();
  void generate();
  void startPage();
  void endPage();
  void printBand(const TQRBand *band);
  double contentLeft() const;
  double contentTop() const;
  double contentBottom() const;

  std::vector<std::unique_ptr<TQRBand>> bands_;
  std::shared_ptr<TQRPrinter> printer_;
  TQRPreparedPage page_;
  double y_ = 0;
  int linesOnPage_ = 0;
  int pageNumber_ = 0;
  int recordNumber_ = 0;
  bool preparing_ = false;
  QDateTime printMoment_;
};
