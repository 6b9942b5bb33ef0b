/*
 * Checks files by handing them to programs outside the project: Python's xlrd and openpyxl,
 * LibreOffice and the poppler tools. Each public reader finds its program, runs it as a child
 * process in a controlled environment, and turns the output (JSON, CSV, flat OpenDocument XML or
 * plain text) into plain structures for the tests. Spreadsheet readers share one shape, a sheet
 * whose cells are keyed by zero-based row and column. Failures come back as an assertion result
 * with the program's own message, and a program that is not installed is a failure naming the
 * package to install. The child processes share one temporary home that lives as long as the test
 * process.
 */
#include "tests/support/OutsideReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <memory>

namespace qz::test {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// A missing reader gives a failing result rather than a skip, so a machine without the tool cannot
// pass the check by accident.
AssertionResult missing(const QString &reader, const QString &package) {
  return AssertionFailure() << reader.toStdString()
                            << " is not installed: install the Debian package "
                            << package.toStdString()
                            << " (scripts/test installs it with the project's packages)";
}

// The defaults describe a program that never started. An exit code of -1 also stands for a timeout
// or a crash, so callers need to test only exitCode.
struct Run {
  int exitCode = -1;
  bool finished = false;
  QByteArray out, err;
};

// Runs the program to its end and collects both output streams. It blocks for at most 30 s to
// start plus timeoutMs to finish, and 5 s more after a kill. A program that cannot start returns
// early with Qt's error text in err.
Run run(const QString &program, const QStringList &arguments, int timeoutMs,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  Run r;
  if (!process.waitForStarted(30000)) {
    r.err = process.errorString().toUtf8();
    return r;
  }
  r.finished = process.waitForFinished(timeoutMs);
  // On timeout the child is killed and waited for, so that it is not still running when the
  // QProcess is destroyed. The reason goes into err first and the child's own stderr is appended
  // below: 120000 ms gives "no answer within 120 s".
  if (!r.finished) {
    process.kill();
    process.waitForFinished(5000);
    r.err = "no answer within " + QByteArray::number(timeoutMs / 1000) + " s";
  }
  r.out = process.readAllStandardOutput();
  r.err += process.readAllStandardError();
  // QProcess gives a meaningful exit code only after a normal exit, so a crash or a kill is mapped
  // to -1 and can't be taken for success.
  r.exitCode = r.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return r;
}

// A home of the readers' own, so that they leave the user's alone.
const QTemporaryDir &readersHome() {
  // Created on first use and deleted with its contents at normal process exit. Every reader
  // started by this process shares it, while another test process gets a different folder.
  static const QTemporaryDir home;
  return home;
}

QProcessEnvironment plainEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", readersHome().path());
  // Readers of our own files must not depend on the locale of whoever runs the tests.
  env.insert("LC_ALL", "C.UTF-8");
  // The scripts' output and error text are decoded as UTF-8 here, so Python must write them that
  // way. The two Python path variables are removed below so that modules or an interpreter home
  // set by the caller's shell don't replace the installed ones.
  env.insert("PYTHONIOENCODING", "utf-8");
  env.insert("PYTHONDONTWRITEBYTECODE", "1");
  env.remove("PYTHONPATH");
  env.remove("PYTHONHOME");
  return env;
}

// Debian's interpreter, where python3-xlrd and python3-openpyxl install their modules.
QString python() {
  // The fixed path is tried before PATH, because a virtual environment placed first on PATH could
  // supply an interpreter without the packaged modules. The result is empty when neither exists.
  if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable())
    return QStringLiteral("/usr/bin/python3");
  return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs a script that prints one JSON object, or exits with 3 when its module is missing.
AssertionResult runPythonReader(const QString &module, const QString &package,
                                const QString &script, const QString &file, QJsonObject *result) {
  // With -c the file becomes sys.argv[1] in the script. *result is written only on success, so a
  // caller's object stays as it was on every failure.
  const QString interpreter = python();
  if (interpreter.isEmpty()) return missing("python3", "python3");
  if (!QFileInfo::exists(file)) return AssertionFailure() << "no file " << file.toStdString();
  const Run r = run(interpreter, {"-c", script, file}, 120000, plainEnvironment());
  // Must come before the general test for a nonzero code, which would otherwise report a missing
  // module as an unreadable file. Other Python exceptions end with code 1 and reach that general
  // test, as do timeouts with -1.
  if (r.exitCode == 3) return missing("the Python module " + module, package);
  if (r.exitCode != 0) {
    return AssertionFailure() << module.toStdString() << " could not read " << file.toStdString()
                              << ": " << QString::fromUtf8(r.err).trimmed().toStdString();
  }
  QJsonParseError error;
  // The whole of stdout has to be one JSON object. Text that doesn't parse gives a null document,
  // which fails the isObject test too.
  const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
  if (!doc.isObject())
    return AssertionFailure() << module.toStdString() << " printed no result: " << r.out.data();
  *result = doc.object();
  return AssertionSuccess();
}

// Each cell arrives as an array of row, column, type, value and format. The xlrd script sends no
// format and the openpyxl script no encoding; reading an absent entry gives an undefined JSON
// value, which becomes an empty string. Type names are passed on as the reader wrote them, so they
// differ between readers: xlrd's script says "text" where LibreOffice says "string".
OutsideSheet sheetFromJson(const QJsonObject &o) {
  OutsideSheet sheet;
  sheet.name = o.value("name").toString();
  sheet.encoding = o.value("encoding").toString();
  for (const QJsonValue &v : o.value("cells").toArray()) {
    const QJsonArray a = v.toArray();
    OutsideCell cell;
    cell.type = a.at(2).toString();
    cell.value = a.at(3).toVariant();
    cell.format = a.at(4).toString();
    sheet.cells.insert({a.at(0).toInt(), a.at(1).toInt()}, cell);
  }
  return sheet;
}

// Cell kinds outside the table, the empty and blank ones, are left out, so a cell absent from the
// result has no value. A date is reported as its raw serial number, not as a date text. The log is
// sent to stderr because stdout may hold nothing but the JSON.
const char *const XlrdScript = R"(import json, sys
try:
    import xlrd
except ImportError:
    sys.exit(3)
book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr)
sheet = book.sheet_by_index(0)
kinds = {1: 'text', 2: 'number', 3: 'date', 4: 'boolean', 5: 'error'}
cells = []
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        if cell.ctype in kinds:
            cells.append([r, c, kinds[cell.ctype], cell.value])
print(json.dumps({'name': sheet.name, 'encoding': book.encoding, 'cells': cells}))
)";

// openpyxl counts rows and columns from 1, so both are lowered by one to match xlrd: B3 becomes
// row 2, column 1. Dates are turned into ISO text because json.dumps cannot write them. The
// workbook is loaded without data_only, so a formula cell yields its formula and not a computed
// result.
const char *const OpenpyxlScript = R"(import json, sys, datetime
try:
    import openpyxl
except ImportError:
    sys.exit(3)
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
cells = []
for row in sheet.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date)):
            v = v.isoformat()
        cells.append([c.row - 1, c.column - 1, c.data_type, v, c.number_format])
print(json.dumps({'name': sheet.title, 'cells': cells}))
)";

// Tries both command names in this order; an empty string means neither is on PATH.
QString libreOffice() {
  for (const char *name : {"soffice", "libreoffice"}) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty()) return found;
  }
  return {};
}

// Converts `file` with LibreOffice headless into `extension` through `filter`; the path of the
// converted file.
AssertionResult convertWithLibreOffice(const QString &file, const QString &filter,
                                       const QString &extension, QString *converted) {
  // LibreOffice names its output after the input with the last suffix replaced, so "a.b.xls" is
  // expected as "a.b.fods" in the temporary folder. The copy kept afterwards is
  // "a.b.libreoffice.fods".
  const QString program = libreOffice();
  if (program.isEmpty()) return missing("LibreOffice", "libreoffice-calc-nogui");
  if (!QFileInfo::exists(file)) return AssertionFailure() << "no file " << file.toStdString();
  // A profile of its own, so that parallel tests and the user's own LibreOffice stay apart.
  const QTemporaryDir out;
  const Run r = run(program,
                    {"-env:UserInstallation=" +
                         QUrl::fromLocalFile(readersHome().path() + "/libreoffice").toString(),
                     "--headless", "--norestore", "--nologo", "--convert-to", filter, "--outdir",
                     out.path(), file},
                    300000, plainEnvironment());
  const QString result = out.path() + "/" + QFileInfo(file).completeBaseName() + "." + extension;
  // The exit code alone is not enough: the conversion counts as done only when the expected file
  // exists. Both streams go into the message, since the explanation may be on either.
  if (r.exitCode != 0 || !QFileInfo::exists(result)) {
    return AssertionFailure() << "LibreOffice could not open " << file.toStdString() << ": "
                              << QString::fromUtf8(r.err + r.out).trimmed().toStdString();
  }
  // The output folder goes with `out`: keep the file beside the input.
  *converted = QFileInfo(file).absolutePath() + "/" + QFileInfo(file).completeBaseName() +
               ".libreoffice." + extension;
  // QFile::copy refuses to overwrite, so a result left by an earlier run has to go first or the
  // caller would read the old one.
  QFile::remove(*converted);
  QFile::copy(result, *converted);
  return AssertionSuccess();
}

// Splits CSV text into rows in a single pass. Inside quotes, commas and line breaks are ordinary
// characters, so one field may span several lines. The input "a,"b""c"" gives the fields a and
// b"c. An empty line gives a row with one empty field.
QList<QStringList> parseCsv(const QString &text) {
  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false, any = false;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // A doubled quote stands for one quote character; the index skips the second so that it
      // doesn't end the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      // Marks the record as begun even if nothing follows inside the quotes, so a last line
      // holding only "" still yields a row.
      quoted = true;
      any = true;
    } else if (c == ',') {
      row << field;
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      // CR LF is one line end; without the skip it would add an empty row after each record.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row << field;
      rows << row;
      row.clear();
      field.clear();
      any = false;
    } else {
      field += c;
      any = true;
    }
  }
  // Stores a last record that has no line end. After a final line break the flag is false, so no
  // extra row appears; "a," at the end gives two fields, the second empty.
  if (any) {
    row << field;
    rows << row;
  }
  return rows;
}

// The first table of a flat OpenDocument spreadsheet.
bool parseFods(const QByteArray &xml, OutsideSheet *sheet) {
  // Elements are matched by namespace URI, since the prefixes in the XML are free to differ.
  const QString table = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
  const QString office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
  const QString textNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
  QXmlStreamReader r(xml);
  bool inTable = false, done = false;
  // The row starts at -1 because each row element advances it before its cells are read, which
  // makes the first row 0. The column is the position of the next cell.
  int row = -1, column = 0;
  while (!r.atEnd() && !done) {
    r.readNext();
    // Reading stops at the end of the first table, so later sheets are neither parsed nor checked
    // for XML errors.
    if (r.isEndElement() && r.namespaceUri() == table && r.name() == QLatin1String("table")) {
      done = inTable;
      continue;
    }
    if (!r.isStartElement()) continue;
    const auto attrs = r.attributes();
    if (r.namespaceUri() == table && r.name() == QLatin1String("table") && !inTable) {
      inTable = true;
      sheet->name = attrs.value(table, "name").toString();
    } else if (inTable && r.namespaceUri() == table && r.name() == QLatin1String("table-row")) {
      const int repeated = qMax(1, attrs.value(table, "number-rows-repeated").toInt());
      row += 1;
      column = 0;
      // A run of repeated rows is empty: move past all but the one being read.
      if (repeated > 1) row += repeated - 1;
    } else if (inTable && r.namespaceUri() == table &&
               (r.name() == QLatin1String("table-cell") ||
                r.name() == QLatin1String("covered-table-cell"))) {
      // An absent attribute converts to 0 and is raised to 1. Covered cells, hidden under a merged
      // one, are counted as well, or the cells to their right would shift left.
      const int repeated = qMax(1, attrs.value(table, "number-columns-repeated").toInt());
      const QString type = attrs.value(office, "value-type").toString();
      QString value = attrs.value(office, "value").toString();
      if (type == QLatin1String("date")) value = attrs.value(office, "date-value").toString();
      if (type == QLatin1String("boolean")) value = attrs.value(office, "boolean-value").toString();
      // The cell's text: its paragraphs, with the spaces, tabs and line breaks that text:s,
      // text:tab and text:line-break stand for.
      QString text;
      // The cell's start tag is already read, so depth begins at 1 and the loop ends on the cell's
      // own end tag. It consumes everything inside the cell, and the outer loop continues with the
      // next one.
      int depth = 1, paragraphs = 0, inParagraph = 0;
      while (depth > 0 && !r.atEnd()) {
        r.readNext();
        const bool paragraph = r.namespaceUri() == textNs && r.name() == QLatin1String("p");
        if (r.isStartElement()) {
          ++depth;
          if (paragraph) {
            // The line break goes before every paragraph but the first, so paragraphs a and b give
            // "a\nb" with nothing trailing.
            if (paragraphs++ > 0) text += '\n';
            ++inParagraph;
          }
          if (r.namespaceUri() == textNs && r.name() == QLatin1String("s"))
            text += QString(qMax(1, r.attributes().value(textNs, "c").toInt()), ' ');
          if (r.namespaceUri() == textNs && r.name() == QLatin1String("tab")) text += '\t';
          if (r.namespaceUri() == textNs && r.name() == QLatin1String("line-break")) text += '\n';
        } else if (r.isEndElement()) {
          --depth;
          if (paragraph) --inParagraph;
        } else if (r.isCharacters() && inParagraph > 0) {
          text += r.text();
        }
      }
      // A cell without a value type only moves the column on, so long runs of empty cells cost no
      // entries. A typed cell repeated 3 times at column 2 is stored at columns 2, 3 and 4, and
      // the next cell is 5.
      if (!type.isEmpty()) {
        for (int k = 0; k < repeated; ++k) {
          OutsideCell cell;
          cell.type = type;
          // Only "float" becomes a number; other types apart from "string" keep the attribute's
          // text. A cell of 1234.5 shown as 1,234.50 has the number as its value and the shown
          // text as its format.
          cell.value = type == QLatin1String("string")  ? QVariant(text)
                       : type == QLatin1String("float") ? QVariant(value.toDouble())
                                                        : QVariant(value);
          cell.format = text;  // as LibreOffice shows it
          sheet->cells.insert({row, column + k}, cell);
        }
      }
      column += repeated;
    }
  }
  // False when no table was found or when the XML broke off before the table ended.
  return inTable && !r.hasError();
}

QString popplerTool(const QString &name) { return QStandardPaths::findExecutable(name); }

}  // namespace

// The caller's sheet is replaced as a whole on success and left alone on failure.
AssertionResult readWithXlrd(const QString &xls, OutsideSheet *sheet) {
  QJsonObject o;
  AssertionResult read = runPythonReader("xlrd", "python3-xlrd", XlrdScript, xls, &o);
  if (read) *sheet = sheetFromJson(o);
  return read;
}

AssertionResult readWithOpenpyxl(const QString &xlsx, OutsideSheet *sheet) {
  QJsonObject o;
  AssertionResult read = runPythonReader("openpyxl", "python3-openpyxl", OpenpyxlScript, xlsx, &o);
  if (read) *sheet = sheetFromJson(o);
  return read;
}

// The converted CSV stays beside the input afterwards, so the input's folder must be writable.
AssertionResult readCsvWithLibreOffice(const QString &file, QList<QStringList> *rows) {
  QString csv;
  // Comma-separated, texts quoted, UTF-8 (76), from the first line.
  AssertionResult converted =
      convertWithLibreOffice(file, "csv:Text - txt - csv (StarCalc):44,34,76,1", "csv", &csv);
  if (!converted) return converted;
  QFile f(csv);
  if (!f.open(QIODevice::ReadOnly))
    return AssertionFailure() << "cannot read " << csv.toStdString();
  *rows = parseCsv(QString::fromUtf8(f.readAll()));
  return AssertionSuccess();
}

// The sheet is emptied before parsing because the parser only adds cells, and those of an earlier
// read would remain. After a parse failure it may hold part of the table.
AssertionResult readWithLibreOffice(const QString &file, OutsideSheet *sheet) {
  QString fods;
  AssertionResult converted = convertWithLibreOffice(file, "fods", "fods", &fods);
  if (!converted) return converted;
  QFile f(fods);
  if (!f.open(QIODevice::ReadOnly))
    return AssertionFailure() << "cannot read " << fods.toStdString();
  *sheet = OutsideSheet();
  if (!parseFods(f.readAll(), sheet))
    return AssertionFailure() << "LibreOffice wrote no sheet for " << file.toStdString();
  return AssertionSuccess();
}

// Pages count from 1; zero or a negative number reads the whole document. Page 3 passes -f 3 -l 3,
// a range of one page, and the final "-" sends the text to stdout.
AssertionResult pdfText(const QString &pdf, int page, QString *text) {
  const QString program = popplerTool("pdftotext");
  if (program.isEmpty()) return missing("pdftotext", "poppler-utils");
  QStringList args{"-enc", "UTF-8"};
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  args << pdf << "-";
  const Run r = run(program, args, 60000, plainEnvironment());
  if (r.exitCode != 0) {
    return AssertionFailure() << "pdftotext could not read " << pdf.toStdString() << ": "
                              << QString::fromUtf8(r.err).trimmed().toStdString();
  }
  *text = QString::fromUtf8(r.out);
  return AssertionSuccess();
}

AssertionResult pdfFonts(const QString &pdf, QList<PdfFont> *fonts) {
  const QString program = popplerTool("pdffonts");
  if (program.isEmpty()) return missing("pdffonts", "poppler-utils");
  const Run r = run(program, {pdf}, 60000, plainEnvironment());
  if (r.exitCode != 0) {
    return AssertionFailure() << "pdffonts could not read " << pdf.toStdString() << ": "
                              << QString::fromUtf8(r.err).trimmed().toStdString();
  }
  fonts->clear();
  // name, type (may hold spaces), encoding, emb, sub, uni, object number, generation.
  const QStringList lines = QString::fromUtf8(r.out).split('\n');
  // The first two lines are the column headings and the rule below them. A PDF without fonts has
  // nothing after these, which gives an empty list and success.
  for (int i = 2; i < lines.size(); ++i) {
    const QStringList t = lines[i].split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    if (t.size() < 8) continue;
    PdfFont font;
    font.name = t.first();
    // The type may be several words, so the columns after it are counted from the end. For "Abc
    // CID TrueType Identity-H yes yes yes 12 0" there are 9 parts: the type takes 9 - 7 = 2 of
    // them, embedded is part 4 and toUnicode part 6, counting from 0.
    font.type = t.mid(1, t.size() - 7).join(' ');
    font.embedded = t[t.size() - 5] == QLatin1String("yes");
    font.toUnicode = t[t.size() - 3] == QLatin1String("yes");
    *fonts << font;
  }
  return AssertionSuccess();
}

AssertionResult pdfPages(const QString &pdf, int *pages) {
  const QString program = popplerTool("pdfinfo");
  if (program.isEmpty()) return missing("pdfinfo", "poppler-utils");
  const Run r = run(program, {pdf}, 60000, plainEnvironment());
  // The multiline option lets ^ match at the start of every line, as the page count stands among
  // other properties. A successful exit without that line is still reported as a failure.
  const QRegularExpressionMatch m =
      QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
          .match(QString::fromUtf8(r.out));
  if (r.exitCode != 0 || !m.hasMatch()) {
    return AssertionFailure() << "pdfinfo could not read " << pdf.toStdString() << ": "
                              << QString::fromUtf8(r.err).trimmed().toStdString();
  }
  *pages = m.captured(1).toInt();
  return AssertionSuccess();
}

// Writes the first half of the file, rounded down, so 1001 bytes become 500: the beginning is
// intact and the rest is cut off. An existing copy is overwritten. An input that can't be opened
// gives an empty copy, and the path is returned in every case.
QString damagedCopy(const QString &file, const QString &copyPath) {
  QFile in(file);
  QByteArray bytes;
  if (in.open(QIODevice::ReadOnly)) bytes = in.readAll();
  QFile out(copyPath);
  if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(bytes.left(bytes.size() / 2));
  return copyPath;
}

}  // namespace qz::test
