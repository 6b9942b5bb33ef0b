/*
 * Reads the first worksheet of an .xlsx package as a stream of rows. open follows the
 * relationships from the package to the workbook part, picks the sheet and loads what cells refer
 * to: the number formats, reduced to date kinds, and the shared strings. rewind then opens the
 * sheet's XML from its start, so it must come before nextRow, which hands each row to readRow and
 * each cell on to cellText. The first failure stays in status_ until the next rewind and stops the
 * pass, so a false from nextRow has to be read together with status().
 */
#include "platform/office/XlsxSheet.h"

#include <QDateTime>
#include <QHash>
#include <charconv>
#include <cstring>

#include "platform/office/XmlScanner.h"

namespace qz::office::detail {

namespace {

// Rows and columns are numbered from 0 in this code and from 1 in the XML; 16384 is column XFD.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// More cell formats than a spreadsheet program keeps (64,000) are no workbook's.
constexpr int kMaxCellFormats = 65536;

// Digits only, at most `max`.
bool parseNumber(QByteArrayView text, qint64 max, qint64 *out) {
  // Any 18 digits fit a qint64, so the loop cannot overflow and the bound can wait until after it.
  // Leading zeros count towards the 18.
  if (text.isEmpty() || text.size() > 18) return false;
  qint64 value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > max) return false;
  *out = value;
  return true;
}

QByteArrayView trimmed(QByteArrayView text) {
  while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
    text = text.sliced(1);
  while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
    text.chop(1);
  return text;
}

// A number as the value of a cell: the XML form of a double ("12", "-1.5E-3").
bool parseDouble(QByteArrayView text, double *out) {
  text = trimmed(text);
  // from_chars does not take a leading plus sign.
  if (!text.isEmpty() && text.front() == '+') text = text.sliced(1);
  if (text.isEmpty()) return false;
  // A whole number of up to 15 digits is exact as a double.
  const bool negative = text.front() == '-';
  // A lone "-" is kept out, to be refused by from_chars. "12.5" enters, stops at the point with i
  // = 2 and falls through to the general conversion.
  if (text.size() <= 15 && text.size() > (negative ? 1 : 0)) {
    qint64 whole = 0;
    qsizetype i = negative ? 1 : 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      whole = whole * 10 + (text[i] - '0');
    if (i == text.size()) {
      *out = negative ? -double(whole) : double(whole);
      return true;
    }
  }
  // from_chars ignores the locale, so the point is the decimal sign everywhere. It stops at the
  // first character it cannot use, hence the test for the end: "1.5x" is refused.
  const std::from_chars_result done = std::from_chars(text.begin(), text.end(), *out);
  return done.ec == std::errc() && done.ptr == text.end();
}

// "C12" as row 11, column 2 (from 0); false for anything else ("$C$12", "C0", "XFE1", "12").
bool parseCellReference(QByteArrayView ref, int *row, int *column) {
  qsizetype i = 0;
  int letters = 0;
  qint64 col = 0;
  // Letters are digits from 1 to 26: "AB" is 1 * 26 + 2 = 28, column 27 from 0. Four letters are
  // enough to tell, since even "AAAA" lies beyond the last column.
  while (i < ref.size() && letters < 4) {
    const char c = ref[i];
    if (c >= 'A' && c <= 'Z')
      col = col * 26 + (c - 'A' + 1);
    else if (c >= 'a' && c <= 'z')
      col = col * 26 + (c - 'a' + 1);
    else
      break;
    ++letters;
    ++i;
  }
  qint64 number = 0;
  // parseNumber refuses an empty rest as well as a "$" or further letters, so nothing may follow
  // the digits.
  if (letters == 0 || col > kMaxColumns || !parseNumber(ref.sliced(i), kMaxRows, &number) ||
      number == 0)
    return false;
  *row = int(number - 1);
  *column = int(col - 1);
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a text may hold "_xHHHH_", with which the package format writes characters that XML
// cannot carry.
bool hasEscapes(QByteArrayView utf8) {
  // A quick test that may say yes for a plain "_x"; textOf then looks at the whole pattern. The
  // empty case is caught first because its data pointer may be null.
  if (utf8.isEmpty()) return false;
  const char *p = utf8.data(), *end = p + utf8.size();
  while (const void *hit = std::memchr(p, '_', size_t(end - p))) {
    p = static_cast<const char *>(hit) + 1;
    if (p < end && *p == 'x') return true;
  }
  return false;
}

// Decodes "_x000D_" to a carriage return and copies whatever does not fit the pattern. Decoded
// characters are not scanned again, so "_x005F_x000D_" gives the literal text "_x000D_".
QString textOf(QByteArrayView utf8) {
  QString text = QString::fromUtf8(utf8);
  if (!hasEscapes(utf8)) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
      int code = 0;
      bool hex = true;
      for (int k = 2; k < 6 && hex; ++k) {
        const char16_t c = text[i + k].unicode();
        // Without the test a wide character could pass for a digit once narrowed: U+0130 would
        // become "0".
        const int digit = c < 128 ? hexDigit(char(c)) : -1;
        hex = digit >= 0;
        code = code * 16 + digit;
      }
      if (hex) {
        // Each escape is one UTF-16 unit, so a character outside the basic plane comes from two
        // escapes in a row.
        out += QChar(char16_t(code));
        // Together with the loop's own step this passes the 7 characters of the escape.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

QString folderOf(const QString &partName) {
  const qsizetype slash = partName.lastIndexOf(u'/');
  // The slash is kept, so that names can be appended directly: "xl/workbook.xml" gives "xl/".
  return slash < 0 ? QString() : partName.left(slash + 1);
}

QString relationshipsPartOf(const QString &partName) {
  const qsizetype slash = partName.lastIndexOf(u'/');
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
  return folderOf(partName) + QStringLiteral("_rels/") + partName.mid(slash + 1) +
         QStringLiteral(".rels");
}

bool isTrue(QByteArrayView value) {
  return value == "1" || value.toByteArray().toLower() == "true";
}

// A date of the "d" cell type: ISO 8601 text.
QString isoDateText(const QString &value, bool *ok) {
  *ok = true;
  if (value.contains(u'T')) {
    const QDateTime at = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (at.isValid()) {
      const QTime time = at.time();
      // Midnight is shown as a date alone: "2024-03-01T00:00:00" gives "2024-03-01". Milliseconds
      // are accepted in the input but not shown.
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

// Keeps an unpacked part and the scanner over it together, so that their lifetimes match and one
// failure() answers for both.
class XlsxSheet::XmlPart {
 public:
  XmlPart(std::unique_ptr<ZipPartDevice> device, qint64 maxRun)
      : device_(std::move(device)), xml_(device_.get(), maxRun) {}

  // The next token; false at the end of the document and on a failure.
  bool next() {
    // False does not tell the end from a failure, so loops over next() have to ask failure()
    // afterwards.
    const XmlScanner::Token token = xml_.next();
    return token != XmlScanner::Token::EndDocument && token != XmlScanner::Token::Invalid;
  }
  bool isStart() const { return xml_.token() == XmlScanner::Token::StartElement; }
  bool isStart(QByteArrayView name) const { return xml_.isStart(name); }
  bool isEnd(QByteArrayView name) const { return xml_.isEnd(name); }
  QByteArrayView name() const { return xml_.name(); }
  // An attribute's value, empty when the element has none; false when it is malformed.
  bool attribute(QByteArrayView name, QByteArray *value, bool prefixed = false) {
    // The scanner returns false for a missing attribute as well as a malformed one; its failure
    // state tells them apart.
    if (!xml_.attribute(name, value, prefixed)) value->clear();
    return xml_.failure() == WorkbookStatus::Ok;
  }
  // The same as a view, valid until the next token; `storage` holds it when it had references.
  bool attribute(QByteArrayView name, QByteArrayView *value, QByteArray *storage) {
    if (!xml_.attribute(name, value, storage)) *value = QByteArrayView();
    return xml_.failure() == WorkbookStatus::Ok;
  }
  bool text(QByteArray *out) { return xml_.readElementText(out); }
  bool appendText(QByteArray *out) { return xml_.appendElementText(out); }
  XmlScanner &scanner() { return xml_; }
  bool skip() { return xml_.skipElement(); }
  // The rest of the part unread, for its checksum.
  bool drain() { return device_->drain(); }
  // What ended the part early: a bound or damage of the stream itself first, then the XML.
  WorkbookStatus failure() const {
    return device_->failure() != WorkbookStatus::Ok ? device_->failure() : xml_.failure();
  }

 private:
  // Declared before the scanner, which is built on its pointer and must be destroyed first.
  std::unique_ptr<ZipPartDevice> device_;
  XmlScanner xml_;
};

// The package gets just the device's pointer; ownership stays with this object.
XlsxSheet::XlsxSheet(std::unique_ptr<QIODevice> device, const WorkbookLimits &limits)
    : device_(std::move(device)), limits_(limits), package_(device_.get(), limits_) {}

XlsxSheet::~XlsxSheet() = default;

bool XlsxSheet::fail(WorkbookStatus status) {
  // The first failure is the cause and is kept over later ones. The return value lets callers
  // write "return fail(...)".
  if (status_ == WorkbookStatus::Ok) status_ = status;
  return false;
}

std::unique_ptr<XlsxSheet::XmlPart> XlsxSheet::openXml(const QString &partName, qint64 maxBytes,
                                                       WorkbookStatus *status) {
  // On null the reason is in *status, which callers pass on.
  std::unique_ptr<ZipPartDevice> device = package_.openPart(partName, maxBytes, status);
  if (!device) return nullptr;
  return std::make_unique<XmlPart>(std::move(device), limits_.maxTextRunBytes);
}

WorkbookStatus XlsxSheet::open() {
  WorkbookStatus status = package_.open();
  if (status != WorkbookStatus::Ok) return status;
  QList<Relationship> packageRels;
  status = readRelationships(QStringLiteral("_rels/.rels"), &packageRels);
  if (status != WorkbookStatus::Ok) return status;
  QString workbookPart;
  for (const Relationship &rel : packageRels) {
    // Only the end of the type is compared, since the part before it differs between the
    // transitional and the strict form of the standard.
    if (rel.type.endsWith(QLatin1String("/officeDocument"))) {
      workbookPart = rel.partName;
      break;
    }
  }
  // Also reached when the package has no relationships part, which readRelationships reports as Ok
  // with an empty list.
  if (workbookPart.isEmpty()) workbookPart = QStringLiteral("xl/workbook.xml");
  if (!package_.contains(workbookPart)) return WorkbookStatus::NotAWorkbook;
  status = readWorkbook(workbookPart, &sheetPart_);
  if (status != WorkbookStatus::Ok) return status;
  // rewind goes back to this count, so that repeated passes over the sheet do not add up to the
  // total bound.
  metadataBytes_ = package_.totalInflated();
  return WorkbookStatus::Ok;
}

// The source folder comes from the part's own name: "xl/_rels/workbook.xml.rels" lies in
// "xl/_rels/", and dropping the 6 characters of "_rels/" leaves "xl/". For "_rels/.rels" it is
// empty, the package's root.
WorkbookStatus XlsxSheet::readRelationships(const QString &partName, QList<Relationship> *out) {
  out->clear();
  if (!package_.contains(partName)) return WorkbookStatus::Ok;
  WorkbookStatus status = WorkbookStatus::Ok;
  const std::unique_ptr<XmlPart> part = openXml(partName, limits_.maxPartBytes, &status);
  if (!part) return status;
  // Targets are relative to the folder of the part that the relationships belong to.
  const QString sourceFolder = folderOf(folderOf(partName).chopped(6));
  QByteArray mode, id, type, target;
  while (part->next()) {
    if (!part->isStart("Relationship")) continue;
    // A malformed attribute leaves the loop, and the failure() returned at the end reports it; the
    // same return serves the normal end.
    if (!part->attribute("TargetMode", &mode) || !part->attribute("Id", &id) ||
        !part->attribute("Type", &type) || !part->attribute("Target", &target))
      break;
    // An external target lies outside the package and names no part.
    if (mode.toLower() == "external") continue;
    Relationship rel;
    rel.id = QString::fromUtf8(id);
    rel.type = QString::fromUtf8(type);
    rel.partName = resolvePartName(sourceFolder, QString::fromUtf8(target));
    if (rel.partName.isEmpty()) return WorkbookStatus::Damaged;
    // Each names a part, and a package holds no more parts than entries.
    if (out->size() >= limits_.maxZipEntries) return WorkbookStatus::TooLarge;
    *out << rel;
  }
  return part->failure();
}

WorkbookStatus XlsxSheet::readWorkbook(const QString &partName, QString *sheetPart) {
  QList<Relationship> rels;
  WorkbookStatus status = readRelationships(relationshipsPartOf(partName), &rels);
  if (status != WorkbookStatus::Ok) return status;
  QHash<QString, qsizetype> relById;
  // Filled from the back, because insert replaces: when an id repeats, its first relationship
  // remains.
  for (qsizetype i = rels.size() - 1; i >= 0; --i) relById.insert(rels[i].id, i);

  // The first worksheet in the workbook's order is taken as it comes; chart sheets, dialog
  // sheets and macro sheets are passed over.
  sheetPart->clear();
  {
    const std::unique_ptr<XmlPart> part = openXml(partName, limits_.maxPartBytes, &status);
    if (!part) return status;
    bool root = true;
    QByteArray value, name, relId;
    // Stops at the first worksheet. The date system is picked up on the way, as workbookPr stands
    // before the sheets in the schema.
    while (sheetPart->isEmpty() && part->next()) {
      if (!part->isStart()) continue;
      // The first element decides. A .docx also takes this reader, and its main part fails here
      // because its root is not a workbook.
      if (root && part->name() != "workbook") return WorkbookStatus::NotAWorkbook;
      root = false;
      if (part->isStart("workbookPr")) {
        // A missing attribute leaves the value empty, which isTrue reads as the 1900 system.
        if (!part->attribute("date1904", &value)) break;
        date1904_ = isTrue(value);
      } else if (part->isStart("definedNames")) {
        // Named ranges are never listed as tables.
        if (!part->skip()) break;
      } else if (part->isStart("sheet")) {
        // The relationship id is the attribute with a namespace prefix, usually written r:id,
        // hence the last argument.
        if (!part->attribute("name", &name) || !part->attribute("id", &relId, true)) break;
        const auto found = relById.constFind(QString::fromUtf8(relId));
        if (found == relById.constEnd()) return WorkbookStatus::Damaged;
        const Relationship &rel = rels[*found];
        if (!rel.type.endsWith(QLatin1String("/worksheet"))) continue;
        if (!package_.contains(rel.partName)) return WorkbookStatus::Damaged;
        *sheetPart = rel.partName;
        sheetName_ = QString::fromUtf8(name);
      }
    }
    // Asked before the root test, so that XML damaged ahead of its first element is reported as
    // such and not as a foreign format.
    if (part->failure() != WorkbookStatus::Ok) return part->failure();
    if (root) return WorkbookStatus::NotAWorkbook;
  }
  if (sheetPart->isEmpty()) return WorkbookStatus::NoWorksheet;

  // Done after a sheet is found, so a workbook without one costs no styles or strings. The flags
  // make the first part of each kind count.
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
  const std::unique_ptr<XmlPart> part = openXml(partName, limits_.maxPartBytes, &status);
  if (!part) return status;
  QHash<qint64, QString> codes;
  QList<qint64> xfFormats;
  // Elements named xf and numFmt also occur in other sections of a styles part. Counting those
  // would shift the positions that cells refer to, so the flags limit reading to the two lists.
  bool inFormats = false, inCellXfs = false;
  QByteArray id, code;
  while (part->next()) {
    if (part->isEnd("numFmts")) inFormats = false;
    if (part->isEnd("cellXfs")) inCellXfs = false;
    if (!part->isStart()) continue;
    if (part->isStart("numFmts")) {
      inFormats = true;
    } else if (part->isStart("cellXfs")) {
      inCellXfs = true;
    } else if (inFormats && part->isStart("numFmt")) {
      qint64 number = 0;
      if (!part->attribute("numFmtId", &id) || !part->attribute("formatCode", &code)) break;
      if (!parseNumber(trimmed(id), 0xFFFFFFFF, &number)) return WorkbookStatus::Damaged;
      codes.insert(number, QString::fromUtf8(code));
      if (codes.size() > kMaxCellFormats) return WorkbookStatus::TooLarge;
    } else if (inCellXfs && part->isStart("xf")) {
      qint64 format = 0;
      if (!part->attribute("numFmtId", &id)) break;
      // A format without an id keeps 0, the general format.
      if (!id.isEmpty() && !parseNumber(trimmed(id), 0xFFFFFFFF, &format))
        return WorkbookStatus::Damaged;
      // The position in this list is what a cell's "s" attribute names, so each xf adds exactly
      // one entry.
      xfFormats << format;
      if (xfFormats.size() > kMaxCellFormats) return WorkbookStatus::TooLarge;
      if (!part->skip()) break;
    }
  }
  if (part->failure() != WorkbookStatus::Ok) return part->failure();
  xfKinds_.clear();
  // Resolved after the whole part is read, so the order of the two lists does not matter. A code
  // written in the workbook goes before the built-in meaning of the same id.
  for (const qint64 format : xfFormats) {
    const auto found = codes.constFind(format);
    xfKinds_ << (found != codes.constEnd() ? classifyFormatCode(*found)
                                           : builtInFormatKind(int(format)));
  }
  // From here on readCellStart holds style indexes to the size of the list.
  hasStyles_ = true;
  return WorkbookStatus::Ok;
}

WorkbookStatus XlsxSheet::readSharedStrings(const QString &partName) {
  WorkbookStatus status = WorkbookStatus::Ok;
  const std::unique_ptr<XmlPart> part = openXml(partName, limits_.maxPartBytes, &status);
  if (!part) return status;
  strings_.clear();
  QByteArray item;
  bool inItem = false;
  while (part->next()) {
    if (part->isStart("si")) {
      inItem = true;
      // One buffer serves all items and keeps its capacity from one to the next.
      item.resize(0);
    } else if (inItem && part->isStart("t")) {
      // Rich text is split into runs, each with its own t: "ab" and "cd" are joined to "abcd".
      if (!part->appendText(&item)) break;
    } else if (inItem && part->isStart("rPh")) {
      // A phonetic guide is shown above the text, not part of it.
      if (!part->skip()) break;
    } else if (inItem && part->isEnd("si")) {
      // Without escapes the bytes go in as they are, sparing a conversion to UTF-16 and back. An
      // item without text still adds an empty entry, which keeps the later indexes right.
      if (hasEscapes(item))
        strings_.append(textOf(item));
      else
        strings_.appendUtf8(item);
      inItem = false;
    }
  }
  if (part->failure() != WorkbookStatus::Ok) return part->failure();
  strings_.squeeze();
  hasStrings_ = true;
  return WorkbookStatus::Ok;
}

WorkbookStatus XlsxSheet::rewind() {
  // The old part is released before another is opened on the same package.
  sheet_.reset();
  status_ = WorkbookStatus::Ok;
  inSheetData_ = false;
  sheetDone_ = false;
  lastRow_ = -1;
  // Without this each pass would count the sheet's bytes again, and re-reading a large sheet would
  // end as TooLarge.
  package_.setTotalInflated(metadataBytes_);
  WorkbookStatus status = WorkbookStatus::Ok;
  sheet_ = openXml(sheetPart_, limits_.maxSheetPartBytes, &status);
  if (!sheet_) return status_ = status;
  return WorkbookStatus::Ok;
}

bool XlsxSheet::nextRow(int *row, QList<SheetCell> *cells, bool texts) {
  cells->clear();
  if (!sheet_ || sheetDone_ || status_ != WorkbookStatus::Ok) return false;
  XmlPart &part = *sheet_;
  while (part.next()) {
    if (part.isEnd("sheetData")) {
      // What follows the cells is not read, but a damaged part is still told by its checksum.
      sheetDone_ = true;
      // Both outcomes end the rows; fail only adds the status that sets damage apart from a normal
      // end.
      return part.drain() ? false : fail(part.failure());
    }
    if (!part.isStart()) continue;
    // Until sheetData is met, elements are entered and not skipped, because it lies inside the
    // root element and skipping that would skip the sheet.
    if (!inSheetData_) {
      inSheetData_ = part.name() == "sheetData";
      continue;
    }
    if (part.isStart("row")) return readRow(row, cells, texts);
    if (!part.skip()) break;
  }
  if (part.failure() != WorkbookStatus::Ok) return fail(part.failure());
  // The document ended without a failure and without the end of sheetData being met, so the sheet
  // counts as having no more rows.
  sheetDone_ = true;
  return false;
}

// Unknown is also the starting value. It is refused in cellText only if the cell has a value, so
// an empty cell of an odd type passes as blank.
enum class XlsxSheet::CellType : quint8 {
  Number,
  SharedString,
  InlineString,
  FormulaString,
  Boolean,
  Error,
  Date,
  Unknown
};

// Branches on the first letter because it runs for every cell. The match is exact and
// case-sensitive, and a missing type means a number.
XlsxSheet::CellType XlsxSheet::cellTypeOf(QByteArrayView type) {
  if (type.isEmpty()) return CellType::Number;
  switch (type.front()) {
    case 'n':
      if (type.size() == 1) return CellType::Number;
      break;
    case 's':
      if (type.size() == 1) return CellType::SharedString;
      if (XmlScanner::sameBytes(type, "str")) return CellType::FormulaString;
      break;
    case 'i':
      if (XmlScanner::sameBytes(type, "inlineStr")) return CellType::InlineString;
      break;
    case 'b':
      if (type.size() == 1) return CellType::Boolean;
      break;
    case 'e':
      if (type.size() == 1) return CellType::Error;
      break;
    case 'd':
      if (type.size() == 1) return CellType::Date;
      break;
    default:
      break;
  }
  return CellType::Unknown;
}

bool XlsxSheet::readRow(int *row, QList<SheetCell> *cells, bool texts) {
  XmlPart &part = *sheet_;
  QByteArrayView number;
  if (!part.attribute("r", &number, &referenceStorage_)) return fail(part.failure());
  // A row without a number follows the last one: after index 4 comes index 5.
  qint64 r = lastRow_ + 1;
  if (!number.isEmpty()) {
    // Converts to counting from 0, so "5" becomes 4; "0" is refused before the subtraction.
    if (!parseNumber(trimmed(number), kMaxRows, &r) || r == 0) return fail(WorkbookStatus::Damaged);
    --r;
  }
  // Rows stand in ascending order; a row out of order would make the stream skip rows.
  if (r <= lastRow_ || r >= kMaxRows) return fail(WorkbookStatus::Damaged);
  lastRow_ = int(r);
  *row = lastRow_;
  int nextColumn = 0;
  XmlScanner &xml = part.scanner();
  for (;;) {
    // Most cells are a value and nothing else, read at once.
    bool hasValue = false;
    QByteArrayView value;
    // When this declines, the general path through next() and readCell below takes over, for
    // instance for a cell with a formula.
    if (xml.readFlatElement("c", "v", &hasValue, &value, &value_)) {
      CellType type = CellType::Unknown;
      qint64 style = 0;
      int column = 0;
      if (!readCellStart(&nextColumn, &type, &style, &column) ||
          !addCell(type, style, column, value, hasValue, false, texts, cells))
        return false;
      continue;
    }
    // Leaving the loop means that the row was not closed, which is damage even if the scanner
    // names no failure of its own.
    if (!part.next()) break;
    if (part.isEnd("row")) return true;
    if (!part.isStart()) continue;
    if (part.isStart("c")) {
      if (!readCell(&nextColumn, cells, texts)) return false;
    } else if (!part.skip()) {
      break;
    }
  }
  return fail(part.failure() != WorkbookStatus::Ok ? part.failure() : WorkbookStatus::Damaged);
}

bool XlsxSheet::readCellStart(int *nextColumn, CellType *type, qint64 *style, int *column) {
  // The first "r", "s" and "t" attribute, in one pass over them.
  QByteArrayView ref, styleIndex, typeName;
  // The three views are in use together, so each has its own storage; with a shared one, a decoded
  // value could overwrite another. When an attribute repeats, the first counts.
  bool seenRef = false, seenStyle = false, seenType = false;
  XmlScanner &xml = sheet_->scanner();
  for (qsizetype i = 0, n = xml.attributeCount(); i < n; ++i) {
    const QByteArrayView name = xml.attributeName(i);
    // Longer names, including those with a prefix, are of no interest here.
    if (name.size() != 1) continue;
    bool ok = true;
    if (name[0] == 'r' && !seenRef) {
      seenRef = true;
      ok = xml.attributeValue(i, &ref, &referenceStorage_);
    } else if (name[0] == 's' && !seenStyle) {
      seenStyle = true;
      ok = xml.attributeValue(i, &styleIndex, &styleStorage_);
    } else if (name[0] == 't' && !seenType) {
      seenType = true;
      ok = xml.attributeValue(i, &typeName, &typeStorage_);
    }
    if (!ok) return fail(sheet_->failure());
  }
  *type = cellTypeOf(typeName);
  *column = *nextColumn;
  // A cell without a reference takes the column after the previous cell. One with a reference may
  // jump ahead, but must name the current row: "C12" is refused in row 13.
  if (!ref.isEmpty()) {
    int refRow = 0;
    if (!parseCellReference(ref, &refRow, column) || refRow != lastRow_)
      return fail(WorkbookStatus::Damaged);
  }
  *style = 0;
  // A missing style means 0. The wide bound here checks the form alone; the list of kinds is
  // consulted further down.
  if (!styleIndex.isEmpty() && !parseNumber(trimmed(styleIndex), 0xFFFFFFFF, style))
    return fail(WorkbookStatus::Damaged);
  // Needed for counted columns; parseCellReference has already bounded the referenced ones.
  if (*column >= kMaxColumns) return fail(WorkbookStatus::Damaged);
  *nextColumn = *column + 1;
  // A style index points into the cell formats when the workbook has styles; without them
  // every cell has the general format.
  if (hasStyles_ && *style >= xfKinds_.size() && !(*style == 0 && xfKinds_.isEmpty()))
    return fail(WorkbookStatus::Damaged);
  return true;
}

bool XlsxSheet::readCell(int *nextColumn, QList<SheetCell> *cells, bool texts) {
  XmlPart &part = *sheet_;
  CellType type = CellType::Unknown;
  qint64 style = 0;
  int column = 0;
  if (!readCellStart(nextColumn, &type, &style, &column)) return false;
  bool hasValue = false, hasInline = false;
  // The buffer still holds the previous inline text. value_ needs no such reset, because hasValue
  // says whether this cell set it.
  if (!inlineText_.isEmpty()) inlineText_.resize(0);
  while (part.next()) {
    // The cell is added at its end tag, so its value and inline text are complete in whatever
    // order its children stand.
    if (part.isEnd("c"))
      return addCell(type, style, column, value_, hasValue, hasInline, texts, cells);
    if (!part.isStart()) continue;
    if (part.isStart("v")) {
      if (!part.text(&value_)) break;
      hasValue = true;
    } else if (part.isStart("is")) {
      hasInline = true;
      // Run elements are entered, so the t inside each is reached and the pieces are joined.
      while (part.next() && !part.isEnd("is")) {
        if (part.isStart("t")) {
          if (!part.text(&piece_)) break;
          inlineText_ += piece_;
        } else if (part.isStart("rPh") && !part.skip()) {
          break;
        }
      }
      // The breaks above leave just the inner loop, so a failure has to be passed on here.
      if (part.failure() != WorkbookStatus::Ok) break;
    } else if (!part.skip()) {
      break;  // a formula, whose cached value is the <v> beside it
    }
  }
  return fail(part.failure() != WorkbookStatus::Ok ? part.failure() : WorkbookStatus::Damaged);
}

bool XlsxSheet::addCell(CellType type, qint64 style, int column, QByteArrayView value,
                        bool hasValue, bool hasInline, bool texts, QList<SheetCell> *cells) {
  QString text;
  bool used = false;
  if (!cellText(type, style, value, hasValue, hasInline, texts, &text, &used)) return false;
  // A cell that has only a format is not added, so it widens neither the used rows nor the used
  // columns.
  if (used) cells->append(SheetCell{column, std::move(text)});
  return true;
}

bool XlsxSheet::cellText(CellType type, qint64 style, QByteArrayView value, bool hasValue,
                         bool hasInline, bool texts, QString *text, bool *used) {
  *used = false;
  // Comes before the hasValue test, as an inline string has no v element and would be taken for a
  // blank.
  if (type == CellType::InlineString) {
    *used = hasInline;
    if (texts) *text = textOf(inlineText_);
    return true;
  }
  if (!hasValue) return true;
  *used = true;
  switch (type) {
    case CellType::Number: {
      // Without a styles part the list is empty and every number is shown as a plain number.
      const DateKind kind = style < xfKinds_.size() ? xfKinds_[style] : DateKind::None;
      // Most numbers stand in the XML as their own text already.
      if (kind == DateKind::None && isShortestNumberText(value)) {
        // The test admits only digits, a minus and a point, so Latin-1 is exact. "12.5" is copied,
        // while "1.50" and "1E3" are converted.
        if (texts) *text = QString::fromLatin1(value);
        return true;
      }
      double number = 0;
      // Parsed even when no text is wanted, so the counting pass finds a malformed number while
      // the workbook is being opened and not halfway through an import.
      if (!parseDouble(value, &number)) return fail(WorkbookStatus::Damaged);
      if (texts) *text = serialText(number, kind, date1904_);
      return true;
    }
    case CellType::SharedString: {
      qint64 index = 0;
      // The index counts from 0, so a table of 3 strings takes 0 to 2.
      if (!parseNumber(trimmed(value), 0xFFFFFFFF, &index)) return fail(WorkbookStatus::Damaged);
      // Without a shared-strings part the text is absent.
      if (hasStrings_ && index >= strings_.size()) return fail(WorkbookStatus::Damaged);
      if (texts && hasStrings_) *text = strings_.at(index);
      return true;
    }
    case CellType::FormulaString:
      // Not trimmed, unlike numbers and booleans, since spaces belong to the text.
      if (texts) *text = textOf(value);
      return true;
    case CellType::Boolean: {
      const QByteArray v = trimmed(value).toByteArray().toLower();
      if (v != "0" && v != "1" && v != "true" && v != "false") return fail(WorkbookStatus::Damaged);
      *text = booleanText(isTrue(v));
      return true;
    }
    case CellType::Error:
      text->clear();  // an error reads empty
      return true;
    case CellType::Date: {
      bool ok = false;
      // A value that does not parse as a date is kept as it stands and does not fail the sheet.
      const QString raw = QString::fromUtf8(trimmed(value));
      const QString date = isoDateText(raw, &ok);
      *text = ok ? date : raw;
      return true;
    }
    case CellType::InlineString:
    case CellType::Unknown:
      break;
  }
  // Reached by a cell of unknown type that has a value; inline strings returned above and are
  // listed to complete the switch.
  return fail(WorkbookStatus::Damaged);
}

}  // namespace qz::office::detail
