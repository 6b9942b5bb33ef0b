#pragma once
// The first worksheet of an .xlsx package: the workbook's list of sheets and its date system,
// the relationships that name their parts, the styles' number formats and the shared strings,
// then the worksheet's XML as a stream of rows.
#include <QIODevice>
#include <QList>
#include <memory>

#include "platform/office/CellText.h"
#include "platform/office/SheetSource.h"
#include "platform/office/ZipPackage.h"

namespace qz::office::detail {

class XlsxSheet : public SheetSource {
 public:
  // Reads the package from `device`, which the sheet keeps open and owns.
  XlsxSheet(std::unique_ptr<QIODevice> device, const WorkbookLimits &limits);
  ~XlsxSheet() override;

  // Everything but the rows: the package, the first worksheet and what its cells refer to.
  WorkbookStatus open();

  QString sheetName() const override { return sheetName_; }
  WorkbookStatus rewind() override;
  bool nextRow(int *row, QList<SheetCell> *cells, bool texts) override;
  WorkbookStatus status() const override { return status_; }

 private:
  struct Relationship {
    QString id, type, partName;
  };
  // A part read as XML tokens; a DTD, a bound or malformed XML ends it with a failure.
  class XmlPart;
  std::unique_ptr<XmlPart> openXml(const QString &partName, qint64 maxBytes,
                                   WorkbookStatus *status);

  WorkbookStatus readRelationships(const QString &partName, QList<Relationship> *out);
  WorkbookStatus readWorkbook(const QString &partName, QString *sheetPart);
  WorkbookStatus readStyles(const QString &partName);
  WorkbookStatus readSharedStrings(const QString &partName);
  bool readRow(int *row, QList<SheetCell> *cells, bool texts);
  // A cell's "t" attribute.
  enum class CellType : quint8;
  static CellType cellTypeOf(QByteArrayView type);
  // The attributes of the cell that just started, checked against the row being read.
  bool readCellStart(int *nextColumn, CellType *type, qint64 *style, int *column);
  // A cell read token by token.
  bool readCell(int *nextColumn, QList<SheetCell> *cells, bool texts);
  // The cell's text, from its value or inlineText_, added when the cell has one.
  bool addCell(CellType type, qint64 style, int column, QByteArrayView value, bool hasValue,
               bool hasInline, bool texts, QList<SheetCell> *cells);
  bool cellText(CellType type, qint64 style, QByteArrayView value, bool hasValue, bool hasInline,
                bool texts, QString *text, bool *used);
  bool fail(WorkbookStatus status);

  std::unique_ptr<QIODevice> device_;
  WorkbookLimits limits_;
  ZipPackage package_;
  QString sheetName_;
  QString sheetPart_;
  bool date1904_ = false;
  bool hasStyles_ = false;
  QList<DateKind> xfKinds_;
  bool hasStrings_ = false;
  StringTable strings_;
  qint64 metadataBytes_ = 0;

  std::unique_ptr<XmlPart> sheet_;
  bool inSheetData_ = false;
  bool sheetDone_ = false;
  int lastRow_ = -1;
  // What the cells' attributes and values are read into, kept from cell to cell.
  QByteArray referenceStorage_, styleStorage_, typeStorage_;
  QByteArray value_, inlineText_, piece_;
  WorkbookStatus status_ = WorkbookStatus::Ok;
};

}  // namespace qz::office::detail
