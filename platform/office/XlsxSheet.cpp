#include "platform/office/XlsxSheet.h"

#include <QDateTime>
#include <QHash>

namespace qz::office::detail {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Digits only, at most `max`.
bool parseNumber(QStringView text, qint64 max, qint64 *out) {
  if (text.isEmpty() || text.size() > 18) return false;
  qint64 value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value > max) return false;
  *out = value;
  return true;
}

// "C12" as row 11, column 2 (from 0); false for anything else ("$C$12", "C0", "XFE1", "12").
bool parseCellReference(QStringView ref, int *row, int *column) {
  qsizetype i = 0;
  int letters = 0;
  qint64 col = 0;
  while (i < ref.size() && letters < 4) {
    const char16_t c = ref[i].unicode();
    if (c >= u'A' && c <= u'Z')
      col = col * 26 + (c - u'A' + 1);
    else if (c >= u'a' && c <= u'z')
      col = col * 26 + (c - u'a' + 1);
    else
      break;
    ++letters;
    ++i;
  }
  qint64 number = 0;
  if (letters == 0 || col > kMaxColumns || !parseNumber(ref.sliced(i), kMaxRows, &number) ||
      number == 0)
    return false;
  *row = int(number - 1);
  *column = int(col - 1);
  return true;
}

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// The package format writes characters that XML cannot carry as "_xHHHH_".
void decodeEscapes(QString *text) {
  if (!text->contains(u"_x")) return;
  QString out;
  out.reserve(text->size());
  const QString &in = *text;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == u'_' && i + 6 < in.size() && in[i + 1] == u'x' && in[i + 6] == u'_') {
      int code = 0;
      bool hex = true;
      for (int k = 2; k < 6 && hex; ++k) {
        const int digit = hexDigit(in[i + k]);
        hex = digit >= 0;
        code = code * 16 + digit;
      }
      if (hex) {
        out += QChar(char16_t(code));
        i += 6;
        continue;
      }
    }
    out += in[i];
  }
  *text = out;
}

QString folderOf(const QString &partName) {
  const qsizetype slash = partName.lastIndexOf(u'/');
  return slash < 0 ? QString() : partName.left(slash + 1);
}

QString relationshipsPartOf(const QString &partName) {
  const qsizetype slash = partName.lastIndexOf(u'/');
  return folderOf(partName) + QStringLiteral("_rels/") + partName.mid(slash + 1) +
         QStringLiteral(".rels");
}

bool isTrue(QStringView value) {
  return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

// A date of the "d" cell type: ISO 8601 text.
QString isoDateText(const QString &value, bool *ok) {
  *ok = true;
  if (value.contains(u'T')) {
    const QDateTime at = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (at.isValid()) {
      const QTime time = at.time();
      return time == QTime(0, 0) ? at.date().toString(u"yyyy-MM-dd")
                                 : at.toString(u"yyyy-MM-dd HH:mm:ss");
    }
  } else {
    const QDate date = QDate::fromString(value, Qt::ISODate);
    if (date.isValid()) return date.toString(u"yyyy-MM-dd");
  }
  *ok = false;
  return QString();
}

}  // namespace

class XlsxSheet::XmlPart {
 public:
  explicit XmlPart(std::unique_ptr<ZipPartDevice> device) : device_(std::move(device)) {
    xml.setDevice(device_.get());
  }

  // The next token; false at the end of the document and on a failure.
  bool next() {
    const QXmlStreamReader::TokenType token = xml.readNext();
    // A DTD could declare entities that expand without end; a part of a package never needs
    // one.
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
      failure_ = WorkbookStatus::Damaged;
      return false;
    }
    if (token == QXmlStreamReader::Invalid) return checked();
    return token != QXmlStreamReader::EndDocument;
  }
  // After reading an element's text or passing over an element: false on a failure.
  bool checked() {
    if (failure_ == WorkbookStatus::Ok && xml.hasError())
      failure_ =
          device_->failure() != WorkbookStatus::Ok ? device_->failure() : WorkbookStatus::Damaged;
    return failure_ == WorkbookStatus::Ok;
  }
  bool isStart(QStringView name) const { return xml.isStartElement() && xml.name() == name; }
  bool isEnd(QStringView name) const { return xml.isEndElement() && xml.name() == name; }
  // The text of the element just started, with its "_xHHHH_" escapes undone.
  bool text(QString *out) {
    *out = xml.readElementText();
    decodeEscapes(out);
    return checked();
  }
  bool skip() {
    xml.skipCurrentElement();
    return checked();
  }
  WorkbookStatus failure() const { return failure_; }

  QXmlStreamReader xml;

 private:
  std::unique_ptr<ZipPartDevice> device_;
  WorkbookStatus failure_ = WorkbookStatus::Ok;
};

XlsxSheet::XlsxSheet(std::unique_ptr<QIODevice> device, const WorkbookLimits &limits)
    : device_(std::move(device)), limits_(limits), package_(device_.get(), limits_) {}

XlsxSheet::~XlsxSheet() = default;

bool XlsxSheet::fail(WorkbookStatus status) {
  if (status_ == WorkbookStatus::Ok) status_ = status;
  return false;
}

WorkbookStatus XlsxSheet::open() {
  WorkbookStatus status = package_.open();
  if (status != WorkbookStatus::Ok) return status;
  QList<Relationship> packageRels;
  status = readRelationships(QStringLiteral("_rels/.rels"), &packageRels);
  if (status != WorkbookStatus::Ok) return status;
  QString workbookPart;
  for (const Relationship &rel : packageRels) {
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
      workbookPart = rel.partName;
      break;
    }
  }
  if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");
  if (!package_.contains(workbookPart)) return WorkbookStatus::NotAWorkbook;
  status = readWorkbook(workbookPart, &sheetPart_);
  if (status != WorkbookStatus::Ok) return status;
  metadataBytes_ = package_.totalInflated();
  return WorkbookStatus::Ok;
}

WorkbookStatus XlsxSheet::readRelationships(const QString &partName, QList<Relationship> *out) {
  out->clear();
  if (!package_.contains(partName)) return WorkbookStatus::Ok;
  WorkbookStatus status = WorkbookStatus::Ok;
  XmlPart part(package_.openPart(partName, limits_.maxPartBytes, &status));
  if (status != WorkbookStatus::Ok) return status;
  // Targets are relative to the folder of the part that the relationships belong to.
  const QString sourceFolder = folderOf(folderOf(partName).chopped(6));
  while (part.next()) {
    if (!part.isStart(u"Relationship")) continue;
    const QXmlStreamAttributes attributes = part.xml.attributes();
    if (attributes.value(QLatin1String("TargetMode")).compare(u"External", Qt::CaseInsensitive) ==
        0)
      continue;
    Relationship rel;
    rel.id = attributes.value(QLatin1String("Id")).toString();
    rel.type = attributes.value(QLatin1String("Type")).toString();
    rel.partName =
        resolvePartName(sourceFolder, attributes.value(QLatin1String("Target")).toString());
    if (rel.partName.isEmpty()) return WorkbookStatus::Damaged;
    *out << rel;
  }
  return part.failure();
}

WorkbookStatus XlsxSheet::readWorkbook(const QString &partName, QString *sheetPart) {
  QList<Relationship> rels;
  WorkbookStatus status = readRelationships(relationshipsPartOf(partName), &rels);
  if (status != WorkbookStatus::Ok) return status;

  struct Sheet {
    QString name, relId;
  };
  QList<Sheet> sheets;
  {
    XmlPart part(package_.openPart(partName, limits_.maxPartBytes, &status));
    if (status != WorkbookStatus::Ok) return status;
    bool root = true;
    while (part.next()) {
      if (!part.xml.isStartElement()) continue;
      if (root && part.xml.name() != u"workbook") return WorkbookStatus::NotAWorkbook;
      root = false;
      if (part.isStart(u"workbookPr")) {
        date1904_ = isTrue(part.xml.attributes().value(QLatin1String("date1904")));
      } else if (part.isStart(u"definedNames")) {
        // Named ranges are never listed as tables.
        if (!part.skip()) break;
      } else if (part.isStart(u"sheet")) {
        Sheet sheet;
        for (const QXmlStreamAttribute &a : part.xml.attributes()) {
          if (a.name() == u"name" && a.namespaceUri().isEmpty()) sheet.name = a.value().toString();
          if (a.name() == u"id" && !a.namespaceUri().isEmpty()) sheet.relId = a.value().toString();
        }
        sheets << sheet;
      }
    }
    if (part.failure() != WorkbookStatus::Ok) return part.failure();
    if (root) return WorkbookStatus::NotAWorkbook;
  }

  auto relationship = [&rels](const QString &id) -> const Relationship * {
    for (const Relationship &rel : rels)
      if (rel.id == id) return &rel;
    return nullptr;
  };
  sheetPart->clear();
  for (const Sheet &sheet : sheets) {
    const Relationship *rel = relationship(sheet.relId);
    if (!rel) return WorkbookStatus::Damaged;
    // Chart sheets, dialog sheets and macro sheets are passed over.
    if (!rel->type.endsWith(QLatin1String("/worksheet"))) continue;
    if (!package_.contains(rel->partName)) return WorkbookStatus::Damaged;
    *sheetPart = rel->partName;
    sheetName_ = sheet.name;
    break;
  }
  if (sheetPart->isEmpty()) return WorkbookStatus::NoWorksheet;

  for (const Relationship &rel : rels) {
    if (rel.type.endsWith(QLatin1String("/styles")) && !hasStyles_) {
      // A styles part that the relationship names but the package lacks is read as absent.
      if (!package_.contains(rel.partName)) continue;
      status = readStyles(rel.partName);
    } else if (rel.type.endsWith(QLatin1String("/sharedStrings")) && !hasStrings_) {
      if (!package_.contains(rel.partName)) continue;
      status = readSharedStrings(rel.partName);
    }
    if (status != WorkbookStatus::Ok) return status;
  }
  return WorkbookStatus::Ok;
}

WorkbookStatus XlsxSheet::readStyles(const QString &partName) {
  WorkbookStatus status = WorkbookStatus::Ok;
  XmlPart part(package_.openPart(partName, limits_.maxPartBytes, &status));
  if (status != WorkbookStatus::Ok) return status;
  QHash<qint64, QString> codes;
  QList<qint64> xfFormats;
  bool inFormats = false, inCellXfs = false;
  while (part.next()) {
    if (part.xml.isEndElement()) {
      if (part.xml.name() == u"numFmts") inFormats = false;
      if (part.xml.name() == u"cellXfs") inCellXfs = false;
      continue;
    }
    if (!part.xml.isStartElement()) continue;
    const QStringView name = part.xml.name();
    if (name == u"numFmts") {
      inFormats = true;
    } else if (name == u"cellXfs") {
      inCellXfs = true;
    } else if (name == u"numFmt" && inFormats) {
      const QXmlStreamAttributes attributes = part.xml.attributes();
      qint64 id = 0;
      if (!parseNumber(attributes.value(QLatin1String("numFmtId")), 0xFFFFFFFF, &id))
        return WorkbookStatus::Damaged;
      codes.insert(id, attributes.value(QLatin1String("formatCode")).toString());
    } else if (name == u"xf" && inCellXfs) {
      const QXmlStreamAttributes attributes = part.xml.attributes();
      const QStringView id = attributes.value(QLatin1String("numFmtId"));
      qint64 format = 0;
      if (!id.isEmpty() && !parseNumber(id, 0xFFFFFFFF, &format)) return WorkbookStatus::Damaged;
      xfFormats << format;
      if (!part.skip()) break;
    }
  }
  if (part.failure() != WorkbookStatus::Ok) return part.failure();
  xfKinds_.clear();
  for (const qint64 format : xfFormats) {
    const auto code = codes.constFind(format);
    xfKinds_ << (code != codes.constEnd() ? classifyFormatCode(*code)
                                          : builtInFormatKind(int(format)));
  }
  hasStyles_ = true;
  return WorkbookStatus::Ok;
}

WorkbookStatus XlsxSheet::readSharedStrings(const QString &partName) {
  WorkbookStatus status = WorkbookStatus::Ok;
  XmlPart part(package_.openPart(partName, limits_.maxPartBytes, &status));
  if (status != WorkbookStatus::Ok) return status;
  strings_.clear();
  QString item, piece;
  bool inItem = false;
  while (part.next()) {
    if (part.isStart(u"si")) {
      inItem = true;
      item.clear();
    } else if (inItem && part.isStart(u"t")) {
      if (!part.text(&piece)) break;
      item += piece;
    } else if (inItem && part.isStart(u"rPh")) {
      // A phonetic guide is shown above the text, not part of it.
      if (!part.skip()) break;
    } else if (inItem && part.isEnd(u"si")) {
      strings_.append(item);
      inItem = false;
    }
  }
  if (part.failure() != WorkbookStatus::Ok) return part.failure();
  hasStrings_ = true;
  return WorkbookStatus::Ok;
}

WorkbookStatus XlsxSheet::rewind() {
  sheet_.reset();
  status_ = WorkbookStatus::Ok;
  inSheetData_ = false;
  sheetDone_ = false;
  lastRow_ = -1;
  package_.setTotalInflated(metadataBytes_);
  WorkbookStatus status = WorkbookStatus::Ok;
  std::unique_ptr<ZipPartDevice> device =
      package_.openPart(sheetPart_, limits_.maxSheetPartBytes, &status);
  if (status != WorkbookStatus::Ok) return status_ = status;
  sheet_ = std::make_unique<XmlPart>(std::move(device));
  return WorkbookStatus::Ok;
}

bool XlsxSheet::nextRow(int *row, QList<SheetCell> *cells, bool texts) {
  cells->clear();
  if (!sheet_ || sheetDone_ || status_ != WorkbookStatus::Ok) return false;
  XmlPart &part = *sheet_;
  while (part.next()) {
    if (part.xml.isEndElement() && part.xml.name() == u"sheetData") {
      sheetDone_ = true;
      return false;
    }
    if (!part.xml.isStartElement()) continue;
    if (!inSheetData_) {
      inSheetData_ = part.xml.name() == u"sheetData";
      continue;
    }
    if (part.xml.name() == u"row") return readRow(row, cells, texts);
    if (!part.skip()) break;
  }
  if (part.failure() != WorkbookStatus::Ok) return fail(part.failure());
  sheetDone_ = true;
  return false;
}

bool XlsxSheet::readRow(int *row, QList<SheetCell> *cells, bool texts) {
  XmlPart &part = *sheet_;
  const QXmlStreamAttributes attributes = part.xml.attributes();
  const QStringView number = attributes.value(QLatin1String("r"));
  qint64 r = lastRow_ + 1;
  if (!number.isEmpty()) {
    if (!parseNumber(number, kMaxRows, &r) || r == 0) return fail(WorkbookStatus::Damaged);
    --r;
  }
  // Rows stand in ascending order; a row out of order would make the stream skip rows.
  if (r <= lastRow_ || r >= kMaxRows) return fail(WorkbookStatus::Damaged);
  lastRow_ = int(r);
  *row = lastRow_;
  int nextColumn = 0;
  while (part.next()) {
    if (part.isEnd(u"row")) return true;
    if (!part.xml.isStartElement()) continue;
    if (part.xml.name() == u"c") {
      if (!readCell(lastRow_, &nextColumn, cells, texts)) return false;
    } else if (!part.skip()) {
      break;
    }
  }
  return fail(part.failure() != WorkbookStatus::Ok ? part.failure() : WorkbookStatus::Damaged);
}

bool XlsxSheet::readCell(int row, int *nextColumn, QList<SheetCell> *cells, bool texts) {
  XmlPart &part = *sheet_;
  int column = *nextColumn;
  qint64 style = 0;
  QString type;
  for (const QXmlStreamAttribute &a : part.xml.attributes()) {
    const QStringView name = a.name();
    if (name == u"r") {
      int refRow = 0;
      if (!parseCellReference(a.value(), &refRow, &column) || refRow != row)
        return fail(WorkbookStatus::Damaged);
    } else if (name == u"s") {
      if (!parseNumber(a.value(), 0xFFFFFFFF, &style)) return fail(WorkbookStatus::Damaged);
    } else if (name == u"t") {
      type = a.value().toString();
    }
  }
  if (column >= kMaxColumns) return fail(WorkbookStatus::Damaged);
  *nextColumn = column + 1;
  // A style index points into the cell formats when the workbook has styles; without them
  // every cell has the general format.
  if (hasStyles_ && style >= xfKinds_.size() && !(style == 0 && xfKinds_.isEmpty()))
    return fail(WorkbookStatus::Damaged);

  QString value, inlineText, piece;
  bool hasValue = false, hasInline = false;
  while (part.next()) {
    if (part.isEnd(u"c")) {
      QString text;
      bool used = false;
      if (!cellText(type, int(style), value, hasValue, inlineText, hasInline, texts, &text, &used))
        return false;
      if (used) cells->append(SheetCell{column, text});
      return true;
    }
    if (!part.xml.isStartElement()) continue;
    const QStringView name = part.xml.name();
    if (name == u"v") {
      if (!part.text(&value)) break;
      hasValue = true;
    } else if (name == u"is") {
      hasInline = true;
      while (part.next() && !part.isEnd(u"is")) {
        if (part.isStart(u"t")) {
          if (!part.text(&piece)) break;
          inlineText += piece;
        } else if (part.isStart(u"rPh") && !part.skip()) {
          break;
        }
      }
      if (part.failure() != WorkbookStatus::Ok) break;
    } else if (!part.skip()) {
      break;  // a formula, whose cached value is the <v> beside it
    }
  }
  return fail(part.failure() != WorkbookStatus::Ok ? part.failure() : WorkbookStatus::Damaged);
}

bool XlsxSheet::cellText(QStringView type, int style, const QString &value, bool hasValue,
                         const QString &inlineText, bool hasInline, bool texts, QString *text,
                         bool *used) {
  *used = false;
  if (type == u"inlineStr") {
    *used = hasInline;
    *text = inlineText;
    return true;
  }
  if (!hasValue) return true;
  *used = true;
  if (type.isEmpty() || type == u"n") {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) return fail(WorkbookStatus::Damaged);
    if (texts)
      *text =
          serialText(number, style < xfKinds_.size() ? xfKinds_[style] : DateKind::None, date1904_);
  } else if (type == u"s") {
    qint64 index = 0;
    if (!parseNumber(QStringView(value).trimmed(), 0xFFFFFFFF, &index))
      return fail(WorkbookStatus::Damaged);
    // Without a shared-strings part the text is absent.
    if (hasStrings_ && index >= strings_.size()) return fail(WorkbookStatus::Damaged);
    if (texts && hasStrings_) *text = strings_.at(index);
  } else if (type == u"str") {
    *text = value;
  } else if (type == u"b") {
    const QStringView v = QStringView(value).trimmed();
    if (v != u"0" && v != u"1" && v.compare(u"true", Qt::CaseInsensitive) != 0 &&
        v.compare(u"false", Qt::CaseInsensitive) != 0)
      return fail(WorkbookStatus::Damaged);
    *text = booleanText(isTrue(v));
  } else if (type == u"e") {
    text->clear();  // an error reads empty
  } else if (type == u"d") {
    bool ok = false;
    const QString date = isoDateText(value.trimmed(), &ok);
    *text = ok ? date : value;
  } else {
    return fail(WorkbookStatus::Damaged);
  }
  return true;
}

}  // namespace qz::office::detail
