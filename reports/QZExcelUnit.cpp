#include "reports/QZExcelUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>

#include "platform/core/Gbk.h"
#include "platform/core/PrivateFolder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/office/XlsxWorkbook.h"
#include "platform/ui/DesktopOpen.h"

namespace {

// A plain number as the spreadsheet reads a typed value ("12", "-3.5", ".5", "7."): it becomes a
// number cell. Scanned by hand: it is asked of every cell.
bool readsAsNumber(const QString &text, double *value) {
  const QChar *c = text.constData();
  const QChar *const end = c + text.size();
  if (c != end && (*c == QLatin1Char('+') || *c == QLatin1Char('-'))) ++c;
  int digits = 0;
  bool point = false;
  for (; c != end; ++c) {
    if (c->unicode() >= '0' && c->unicode() <= '9')
      ++digits;
    else if (*c == QLatin1Char('.') && !point)
      point = true;
    else
      return false;
  }
  if (digits == 0) return false;
  // Plain ASCII by now: read straight, without the locale handling of QString::toDouble.
  char ascii[64];
  if (text.size() >= qsizetype(sizeof ascii)) {
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
  }
  qsizetype length = 0;
  for (const QChar ch : text)
    if (ch != QLatin1Char('+')) ascii[length++] = char(ch.unicode());
  const auto [stop, error] = std::from_chars(ascii, ascii + length, *value);
  return error == std::errc() && stop == ascii + length;
}

// Writes a value as the spreadsheet takes a typed one: text-formatted when the rule asks for
// it, a number when it reads as one, else a text.
bool writeValue(qz::office::XlsxWorkbook &book, int row, int column, const QString &value,
                bool textRule) {
  if (textRule && TQZExcel::NeedsTextFormat(value))
    return book.WriteString(row, column, value, true);
  double number = 0;
  if (readsAsNumber(value, &number)) return book.WriteNumber(row, column, number);
  return book.WriteString(row, column, value);
}

}  // namespace

TQZExcel::TQZExcel(QObject *owner) : QObject(owner) {}

QString TQZExcel::startFailureMessage() {
  return QStringLiteral("必须安装Microsoft Excel才能将数据导出到Excel中 ");
}

QString TQZExcel::fillFailureMessage() { return QStringLiteral("Excel打开过程发生错误"); }

bool TQZExcel::NeedsTextFormat(const QString &value) {
  // A character takes one or two bytes (a surrogate pair one), so the length alone settles
  // short values and long ones; it is asked of every cell.
  if (value.size() <= 4) return false;
  if (value.size() > 20) return true;
  const int bytes = qz::gbk::byteLength(value);
  return bytes > 10 || ((bytes == 9 || bytes == 10) && !value.contains(QLatin1Char('.')));
}

QString TQZExcel::workbookPath() const {
  QString folder = OutputFolder;
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
  } else {
    // Never the shared temporary folder itself: there others could read the exported rows or
    // place a file or a link under the next name before the workbook is written.
    folder = qz::files::privateFolder(TempDir.isEmpty() ? GetTempDir() : TempDir);
    if (folder.isEmpty()) return {};
  }
  // The report's name is a sheet name, never a path.
  QString name = ReportName.trimmed();
  name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]")),
               QStringLiteral("_"));
  if (name.startsWith(QLatin1Char('.'))) name.prepend(QLatin1Char('_'));
  const QDir dir(folder);
  QString path = dir.filePath(name + QStringLiteral(".xlsx"));
  // Each export is a new workbook: an earlier one, perhaps still open in the spreadsheet
  // program or saved there with the user's changes, keeps its file; a link is never written
  // through, not even one that leads nowhere.
  auto taken = [](const QString &candidate) {
    const QFileInfo info(candidate);
    return info.exists() || info.isSymLink();
  };
  for (int n = 2; taken(path); ++n) path = dir.filePath(name + QStringLiteral("(%1).xlsx").arg(n));
  return path;
}

QString TQZExcel::writtenToMessage(const QString &path) {
  return QStringLiteral("导出的工作簿保存在：") + QDir::toNativeSeparators(path);
}

void TQZExcel::ExportToExcel(const TExcelFieldArray &fields, const TExcelFieldArray &headerLines,
                             const TExcelFieldArray &footerLines) {
  lastFileName_.clear();
  TDataSet *data = DataSet;
  if (!data || !data->Active()) {
    ShowPromptMessage(QStringLiteral("没有数据源"));
    return;
  }
  if (ReportName.trimmed().isEmpty()) {
    ShowPromptMessage(QStringLiteral("没有报表名称"));
    return;
  }
  // Counting fetches every row before the walk reads them again; whether there is a first one
  // answers the same, except for a row being inserted, which is not counted.
  const bool noRecords =
      data->State() == TDataSetState::dsInsert ? data->RecordCount() <= 0 : data->IsEmpty();
  if (noRecords) {
    ShowPromptMessage(QStringLiteral("没有数据"));
    return;
  }

  // Starting: the workbook file and its sheet.
  const QString path = workbookPath();
  if (path.isEmpty()) {
    ShowPromptMessage(startFailureMessage());
    return;
  }
  {
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
      ShowPromptMessage(startFailureMessage());
      return;
    }
    probe.close();
    probe.remove();
  }
  qz::office::XlsxWorkbook book(path);
  if (!book.IsOpen() || !book.AddSheet(ReportName)) {
    book.Close();
    QFile::remove(path);
    ShowPromptMessage(startFailureMessage());
    return;
  }

  // Filling; cells count from 1 here as the layout is described, from 0 in the workbook.
  bool filled = true;
  auto cell = [&](int row, int column, const QString &value, bool textRule) {
    if (filled && !writeValue(book, row - 1, column - 1, value, textRule)) filled = false;
  };
  // Header or footer lines from `row` on, line i in column `column` + i: a line with a label
  // has it above its text. The sheet is written row by row: the first row of every line, then
  // the texts under the labels. Answers the rows the tallest line takes.
  auto lines = [&](const TExcelFieldArray &block, int row, int column) {
    int rows = 0;
    for (int i = 0; i < block.size(); ++i) {
      const TExcelFieldName &line = block[i];
      if (line.Name.isEmpty()) continue;
      const bool labelled = !line.Caption.isEmpty();
      cell(row, column + i, labelled ? line.Caption : line.Name, !labelled);
      rows = qMax(rows, labelled ? 2 : 1);
    }
    for (int i = 0; i < block.size(); ++i) {
      const TExcelFieldName &line = block[i];
      if (!line.Name.isEmpty() && !line.Caption.isEmpty())
        cell(row + 1, column + i, line.Name, true);
    }
    return rows;
  };
  // The title row goes below the tallest header line, so that it covers no header text.
  const int r = 1 + lines(headerLines, 1, 1);
  const int offset = ID ? 1 : 0;
  if (ID) cell(r, 1, QStringLiteral("序号"), false);
  for (int j = 0; j < fields.size(); ++j) cell(r, j + 1 + offset, fields[j].Caption, false);

  int d = r + 1;
  // Each column's field is looked up once; a missing one stops the export at its first cell.
  QList<TField *> columnFields;
  for (const TExcelFieldName &f : fields)
    columnFields << (f.Name.isEmpty() ? nullptr : data->FindField(f.Name));
  data->DisableControls();
  try {
    int n = 1;
    for (data->First(); filled && !data->Eof(); data->Next(), ++n, ++d) {
      bool numbered = false;
      for (int j = 0; j < fields.size() && filled; ++j) {
        if (fields[j].Name.isEmpty()) continue;
        if (ID && !numbered) {
          numbered = true;
          if (!book.WriteNumber(d - 1, 0, n)) filled = false;
        }
        TField *field = columnFields[j];
        if (!field) {
          filled = false;
          break;
        }
        cell(d, j + 1 + offset, field->AsString().trimmed(), true);
      }
    }
  } catch (...) {
    filled = false;
  }
  data->EnableControls();
  if (filled) lines(footerLines, d, 2);

  // What was written is kept and shown, also after a failure while filling.
  const bool written = book.Close();
  if (!filled || !written) ShowPromptMessage(fillFailureMessage());
  if (!written) return;
  lastFileName_ = path;
  // Without a program to show it the user still learns where the workbook is.
  if (!qz::desktop::openTarget(path)) {
    ShowPromptMessage(startFailureMessage());
    ShowPromptMessage(writtenToMessage(path));
  }
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_QZExcelUnit.cpp"
