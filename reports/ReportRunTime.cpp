// The run time's template readers, the rewriting of typed cell texts, the SetData lines, the
// dataset registry, the variables and the filling of one page cell.
#include "reports/ReportRunTime.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QWidget>

#include "library/OtherFunUnit.h"
#include "platform/core/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Messages.h"

namespace {

using qz::report::asciiUpper;

// A plain message box: the program's title, no icon.
void showPlainMessage(const QString &text) {
  qz::MessageRequest request;
  request.title = QGuiApplication::applicationDisplayName();
  request.text = text;
  request.icon = qz::MessageIcon::None;
  qz::showMessageBox(request);
}

// Narrower than trimmedName: only the space and the tab count, and the name readers below drop
// them anywhere inside a name.
bool isBlank(QChar c) { return c == ' ' || c == '\t'; }

// Trimmed as the typed names are: every character up to the blank.
QString trimmedName(const QString &text) {
  qsizetype from = 0, to = text.size();
  while (from < to && text.at(from) <= ' ') ++from;
  while (to > from && text.at(to - 1) <= ' ') --to;
  return text.mid(from, to - from);
}

// One pointer for the whole process, shared by every run time and not owned; null until SetWindows
// is called, so users of Windows() check it.
TReportRunTimeWindows *installedWindows = nullptr;

}  // namespace

// The working size starts from the default settings, so it matches template_ even before a
// template has been read; readTemplate renews both together.
TReportRunTime::TReportRunTime(QObject *owner) : QObject(owner) {
  workingWidth_ = template_.Settings.PageWidth;
  workingHeight_ = template_.Settings.PageHeight;
}

TReportRunTime::~TReportRunTime() {
  // Page cells may be merged under one another across lines: untied by their own
  // destructors, line by line.
  page_.Clear();
}

void TReportRunTime::SetWindows(TReportRunTimeWindows *windows) { installedWindows = windows; }
TReportRunTimeWindows *TReportRunTime::Windows() { return installedWindows; }

// Climbs the owners to the first widget and takes its top-level window as parent for print dialogs
// and the designer; null when no owner is a widget.
QWidget *TReportRunTime::ownerWidget() const {
  for (QObject *o = parent(); o; o = o->parent())
    if (auto *w = qobject_cast<QWidget *>(o)) return w->window();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Templates.

void TReportRunTime::SetReportFile(const QString &fileName) {
  // The name is stored before loading, so it stays set even when the load throws or is refused. An
  // empty name leaves the present template in place.
  reportFile_ = fileName;
  if (!fileName.isEmpty()) LoadReportFile();
}

bool TReportRunTime::LoadReportFile() {
  QFile file(reportFile_);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("不能打开报表模板文件：") + reportFile_);
  return readTemplate(file.readAll(), 0, QStringLiteral("打开报表错误"));
}

bool TReportRunTime::LoadFromStream(const QByteArray &stream, qint64 position) {
  return readTemplate(stream, position, QStringLiteral("格式不正确..."));
}

bool TReportRunTime::LoadFromStream(QIODevice &stream, qint64 position) {
  if (!stream.seek(position)) {
    showPlainMessage(QStringLiteral("格式不正确..."));
    return false;
  }
  // The device already stands at `position`, so the bytes read begin with the template and the
  // offset into them is 0.
  return readTemplate(stream.readAll(), 0, QStringLiteral("格式不正确..."));
}

// The loaders all end here and differ only in their message. The bytes are read into a separate
// page that replaces template_ only after success, so a refused template changes neither the lines
// nor the working size. Stored pages are not touched; rebuilding them is up to the caller.
bool TReportRunTime::readTemplate(const QByteArray &bytes, qint64 position,
                                  const QString &message) {
  ReportPage fresh;
  // A template that is not whole is refused like one of an unknown version: the one there
  // was stays.
  if (!qz::report::readTemplate(bytes, position, fresh).ok()) {
    showPlainMessage(message);
    return false;
  }
  template_ = std::move(fresh);
  workingWidth_ = template_.Settings.PageWidth;
  workingHeight_ = template_.Settings.PageHeight;
  // The reader ran the layout pass; the lines have no control, so the first cells keep their
  // stored lefts. Texts are rewritten as they stand, without measuring again.
  for (const auto &line : template_.Lines)
    for (const auto &cell : line->Cells) cell->AssignCellText(MapFieldText(cell->CellText()));
  return true;
}

// Tries braces, then square brackets, then angle brackets; the first kind with an opening mark
// before a closing one decides. A master field captioned 姓名 with key A and field XM turns "{姓名}"
// into "@A.XM", and "< date >" becomes "`date". Text around the brackets is dropped when a rewrite
// succeeds; a caption that matches no field leaves the whole text as typed.
QString TReportRunTime::MapFieldText(const QString &text) {
  // Tested before the rewriting, which would turn this text into a value name without its
  // brackets.
  if (text.contains(QStringLiteral("<单位名称>"))) hasCompanyName_ = true;
  struct Brackets {
    QChar open, close;
    QChar kind;  // '@' master field, '#' data-row field, '`' value
  };
  static const Brackets kinds[] = {{'{', '}', '@'}, {'[', ']', '#'}, {'<', '>', '`'}};
  for (const Brackets &b : kinds) {
    const qsizetype p = text.indexOf(b.open);
    const qsizetype q = text.indexOf(b.close);
    if (p < 0 || q < 0 || p >= q) continue;
    const QString name = trimmedName(text.mid(p + 1, q - p - 1));
    if (b.kind == '`') return QStringLiteral("`") + name;
    if (name.isEmpty()) return text;
    for (const TPrintFields &f : std::as_const(PrintFields)) {
      if (f.Caption != name) continue;
      // One caption may be listed for both roles, so an entry of the wrong role is passed over and
      // the search goes on.
      if (b.kind == '@' ? !f.AsMasterField : !f.AsDetailField) continue;
      return QString(b.kind) + f.DataSetKey + QStringLiteral(".") + f.FieldName;
    }
    return text;
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// SetData lines, datasets and variables.

void TReportRunTime::SetSetData(const QStringList &lines) {
  SetData = lines;
  for (const QString &line : lines) RunSetDataLine(false, true, line);
}

void TReportRunTime::runSetDataLines() {
  for (const QString &line : std::as_const(SetData)) RunSetDataLine(false, true, line);
}

// Three uses: (false, true) registers a dataset or sets a variable, (true, true) does so with the
// dataset's controls disabled, and (false, false) only enables the controls again.
void TReportRunTime::RunSetDataLine(bool disable, bool apply, const QString &line) {
  const qz::report::SetDataLine parsed = qz::report::parseSetDataLine(line);
  const QString verb = asciiUpper(parsed.verb);
  // A line that cannot be carried out (no such window or dataset, a dataset that cannot open)
  // simply has no effect.
  try {
    if (verb == QStringLiteral("SETDATASET")) {
      TDataSet *dataSet = FindDatasetComponent(parent(), parsed.second);
      if (!dataSet) return;
      if (!apply) {
        dataSet->EnableControls();
        return;
      }
      // Controls are disabled before the dataset is opened, so that bound controls do not follow
      // the opening either.
      if (disable) dataSet->DisableControls();
      // A dataset that is already open is not opened again and keeps its current record.
      if (!dataSet->Active()) dataSet->Open();
      AddDataset(parsed.first, dataSet);
    } else if (verb == QStringLiteral("SETVARVALUE") && apply) {
      SetVarValue(parsed.first, parsed.second);
    }
  } catch (...) {
  }
}

// Appends without looking for the same name: FindDataset searches from the end, so a later
// registration hides an earlier one.
void TReportRunTime::AddDataset(const QString &name, TDataSet *dataSet) {
  datasets_.append(TDatasetItem{dataSet, asciiUpper(name)});
}

TDataSet *TReportRunTime::FindDataset(const QString &upperName) const {
  for (qsizetype i = datasets_.size() - 1; i >= 0; --i)
    if (datasets_[i].Name == upperName) return datasets_[i].DataSet;
  return nullptr;
}

namespace {

TDataSet *datasetNamed(QObject *holder, const QString &name) {
  // In Qt a null name makes findChild match any object of the type, so an empty name is turned
  // away first. The search goes through all descendants, not just direct children.
  if (!holder || name.isEmpty()) return nullptr;
  return holder->findChild<TDataSet *>(name);
}

// How near a window stands to the user: its place on the chain from the current window
// through the windows that own it, then shown windows, then hidden ones.
int nearness(QWidget *window, const QList<QWidget *> &chain) {
  // Smaller is nearer: 0 is the current window, 1 the window that owns it, and so on. The two
  // large constants keep windows off the chain behind those on it.
  const qsizetype onChain = chain.indexOf(window);
  if (onChain >= 0) return int(onChain);
  return window->isVisible() ? 100000 : 200000;
}

}  // namespace

// Splits at the first point: "Form1.Query1" gives the window name "Form1" and the component name
// "Query1". Any further points stay in the component name.
TDataSet *TReportRunTime::FindDatasetComponent(QObject *owner, const QString &text) {
  const qsizetype point = text.indexOf('.');
  if (point < 0) return datasetNamed(owner, text);
  const QString formName = text.left(point);
  const QString componentName = text.mid(point + 1).left(255);
  if (formName.isEmpty() || componentName.isEmpty() || !qApp) return nullptr;
  QList<QWidget *> chain;
  // An open modal window counts as the current one before the active window. With neither, the
  // chain is empty and only visibility ranks the windows.
  QWidget *current = QApplication::activeModalWidget();
  if (!current) current = QApplication::activeWindow();
  // The contains test ends the walk if a window turns up twice.
  for (QWidget *w = current; w && !chain.contains(w);
       w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
    chain << w;
  QList<QWidget *> windows;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == formName) windows << w;
  // The sort is stable, so windows of equal rank keep the order in which Qt lists them.
  std::stable_sort(windows.begin(), windows.end(), [&chain](QWidget *a, QWidget *b) {
    return nearness(a, chain) < nearness(b, chain);
  });
  // A window of the right name without such a dataset does not end the search; the next nearest is
  // tried.
  for (QWidget *w : std::as_const(windows))
    if (TDataSet *found = datasetNamed(w, componentName)) return found;
  return nullptr;
}

// Skips the leading mark and reads up to the first point, dropping blanks: "@k h.XM" gives "KH".
// Upper case matches the way AddDataset stores names.
QString TReportRunTime::DatasetNameOfText(const QString &fieldText) {
  if (fieldText.size() <= 1) return {};
  QString name;
  for (qsizetype i = 1; i < fieldText.size() && fieldText.at(i) != '.'; ++i)
    if (!isBlank(fieldText.at(i))) name += fieldText.at(i);
  return asciiUpper(name);
}

// Takes what follows the first point, without blanks or further points and with its case kept:
// "#kh.X M" gives "XM". A text without a point gives an empty name.
QString TReportRunTime::FieldNameOfText(const QString &fieldText) {
  const qsizetype point = fieldText.indexOf('.');
  if (point < 0) return {};
  QString name;
  for (qsizetype i = point + 1; i < fieldText.size(); ++i) {
    const QChar c = fieldText.at(i);
    if (!isBlank(c) && c != '.') name += c;
  }
  return name;
}

TDataSet *TReportRunTime::DatasetOfText(const QString &fieldText) const {
  return FindDataset(DatasetNameOfText(fieldText));
}

TField *TReportRunTime::FieldOfText(const QString &fieldText) const {
  TDataSet *dataSet = DatasetOfText(fieldText);
  if (!dataSet) dataSet = DefaultDataSet;
  if (!dataSet) return nullptr;
  return dataSet->FieldByName(FieldNameOfText(fieldText));
}

// Names are compared in upper case here and in GetVarValue, so a variable set as "title" is found
// by "`Title".
void TReportRunTime::SetVarValue(const QString &name, const QString &value) {
  const QString upper = asciiUpper(name);
  bool found = false;
  for (TVarTableItem &v : variables_) {
    if (v.Name != upper) continue;
    v.Value = value;
    found = true;
  }
  if (!found) variables_.append(TVarTableItem{upper, value});
}

QString TReportRunTime::GetVarValue(const QString &valueText) const {
  // The program's own date formats are left as they are: the values are written here.
  const QString upper = asciiUpper(valueText);
  QString result;
  // The clock is read once, so the date and time of one text belong to the same moment.
  const QDateTime now = qz::clock::now();
  if (upper == QStringLiteral("`DATE"))
    result = now.date().toString(QStringLiteral("yyyy-MM-dd"));
  else if (upper == QStringLiteral("`TIME"))
    result = now.time().toString(QStringLiteral("HH:mm:ss"));
  else if (upper == QStringLiteral("`DATETIME"))
    result = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // Variables are looked up after the built-in names, so a variable called DATE replaces today's
  // date. A name that is neither gives an empty text.
  const QString name = upper.startsWith('`') ? upper.mid(1) : upper;
  for (const TVarTableItem &v : variables_)
    if (v.Name == name) return v.Value;
  return result;
}

// ---------------------------------------------------------------------------------------------
// One page cell.

QString TReportRunTime::fieldText(TField *field, const QString &format,
                                  TReportCell *pageCell) const {
  // Without a format the field's own display text is used, for a null value too; with one, a null
  // value prints as empty rather than being formatted as a number.
  if (field->IsNumeric()) {
    if (format.isEmpty()) return field->DisplayText();
    if (field->IsNull()) return {};
    if (format == qz::report::capitalsFormat()) return MoneyToChineseCapitals(field->AsString());
    return qz::report::formatDisplayNumber(format, field->AsFloat());
  }
  // A picture goes onto the page cell, never into the text. When the field is null or its bytes
  // cannot be decoded, the cell keeps the picture FormatCellValue copied from the template.
  if (field->DataType() == TFieldType::ftGraphic) {
    if (field->IsNull()) return {};
    QImage picture;
    if (picture.loadFromData(field->AsBytes())) {
      pageCell->CellBitmap = picture;
      pageCell->HasBitmap = true;
    }
    return {};
  }
  return field->AsString();
}

// Looks and the template's picture are copied first because fieldText may replace the picture. The
// first character of the template text then chooses the source: a master field, a row field, a
// value or plain text.
void TReportRunTime::FormatCellValue(bool blank, TReportCell *pageCell, TDataSet *rowDataSet,
                                     const TReportCell *templateCell) {
  pageCell->CopyLooksOf(*templateCell);
  pageCell->HasBitmap = templateCell->HasBitmap;
  pageCell->CellBitmap = templateCell->CellBitmap;
  QString text;
  const QString &t = templateCell->CellText();
  if (!blank && !t.isEmpty()) {
    const QString &format = templateCell->CellDispFormt();
    if (t.startsWith('@')) {
      if (TField *field = FieldOfText(t)) text = fieldText(field, format, pageCell);
    } else if (t.startsWith('#')) {
      // The dataset named in the text is not consulted here: the row's dataset supplies the field,
      // and without one the cell stays empty.
      if (rowDataSet)
        text = fieldText(rowDataSet->FieldByName(FieldNameOfText(t)), format, pageCell);
    } else if (t.startsWith('`')) {
      const QString upper = asciiUpper(t);
      // Page numbers and sums are worked out when the page is written.
      if (upper.startsWith(QStringLiteral("`PAGENUM")) ||
          upper.startsWith(QStringLiteral("`SUM(")) ||
          upper.startsWith(QStringLiteral("`SUMPAGE(")))
        text = t;
      else
        text = GetVarValue(t);
    } else {
      text = t;
    }
  }
  pageCell->AssignCellText(text);
  // Page cells are merged as their template cells are. If the master has no page cell in the
  // table, the first slave filled takes its place: with slaves S1 and S2, the cell made from S1 is
  // entered under the master and the cell made from S2 is attached to it.
  if (const TReportCell *master = templateCell->OwnerCell()) {
    const auto found = mergeTable_.constFind(master);
    if (found != mergeTable_.cend())
      found.value()->AddSlaveCell(pageCell);
    else
      mergeTable_.insert(master, pageCell);
  }
  // Each new filling of a master replaces its entry, so slaves filled afterwards join the newest
  // page cell and not one from an earlier row.
  if (templateCell->SlaveCount() > 0) mergeTable_.insert(templateCell, pageCell);
  // Measured last, once the text and the merge are in place.
  pageCell->CalcMinCellHeight();
}

// The table holds plain pointers, so entries for cells of `line` have to go before that line is
// freed; otherwise a later slave would be attached to a cell that no longer exists. erase returns
// the next entry, which is why only the other branch steps on.
void TReportRunTime::forgetMerges(const TReportLine &line) {
  for (auto it = mergeTable_.begin(); it != mergeTable_.end();) {
    if (line.IndexOfCell(it.value()) >= 0)
      it = mergeTable_.erase(it);
    else
      ++it;
  }
}

#include "moc_ReportRunTime.cpp"
