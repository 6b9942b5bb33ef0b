// The run time's page building: the bands of a template, rows and page breaks, blank filler
// rows, row numbers, the sums, and the writing and reading of stored pages.
#include <QBuffer>

#include "library/OtherFunUnit.h"
#include "platform/core/Rounding.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Messages.h"
#include "reports/ReportRunTime.h"

namespace {

using qz::report::asciiUpper;

void showWarning(const QString &text) {
  qz::MessageRequest request;
  request.title = QStringLiteral("提示信息");
  request.text = text;
  request.icon = qz::MessageIcon::Warning;
  qz::showMessageBox(request);
}

const QString &rowNumberText() {
  static const QString text = QStringLiteral("`序号");
  return text;
}

bool holdsSumCell(const TReportLine &line) {
  for (const auto &cell : line.Cells)
    if (asciiUpper(cell->CellText()).startsWith(QStringLiteral("`SUM("))) return true;
  return false;
}

bool holdsRowField(const TReportLine &line) {
  for (const auto &cell : line.Cells)
    if (cell->CellText().startsWith('#')) return true;
  return false;
}

// A page text worked out when the page is written: the text kept from a value text of the
// template (never a value read from data).
bool isWrittenOut(const QString &templateText) {
  const QString upper = asciiUpper(templateText);
  return upper.startsWith(QStringLiteral("`PAGENUM")) ||
         upper.startsWith(QStringLiteral("`SUM(")) || upper.startsWith(QStringLiteral("`SUMPAGE("));
}

// Thrown out of a pass that cannot go on; the print or preview shows its general message.
class PageBuildError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace

// One pass over the template and the data rows.
struct TReportRunTime::Pass {
  TReportRunTime &rt;
  bool store;
  int pageCount;

  const TReportLine *dataLine = nullptr;
  int dataLineIndex = -1;
  TDataSet *rows = nullptr;
  int recordCount = 0;
  int headerCount = 0;
  std::vector<std::unique_ptr<TReportLine>> pageFooter, reportFooter;
  std::vector<const TReportLine *> pageFooterSources, reportFooterSources;
  qint64 top = 0, bottom = 0, page = 0;    // T, B, P
  qint64 header = 0, footer = 0, end = 0;  // H, F, E
  qint64 used = 0;                         // S
  // Of every row on the page: its height and what it added to the sums.
  struct RowEntry {
    qint64 height = 0;
    std::vector<std::pair<int, double>> sums;
  };
  std::vector<RowEntry> entries;
  // A row taken off a full page, to stand first on the next one.
  std::unique_ptr<TReportLine> carried;
  RowEntry carriedEntry;

  Pass(TReportRunTime &r, bool s, int count) : rt(r), store(s), pageCount(count) {}

  int rowsOnPage() const { return int(entries.size()); }

  std::unique_ptr<TReportLine> copyOf(const TReportLine &source, bool blank, int number) {
    auto line = std::make_unique<TReportLine>();
    line->DragHeight = source.DragHeight;
    line->NeededLineHeight = source.NeededLineHeight;
    rt.fillLine(*line, source, rows, blank, number);
    line->CalcLineHeight();
    return line;
  }

  void buildBand(int from, int to, std::vector<std::unique_ptr<TReportLine>> &band,
                 std::vector<const TReportLine *> &sources, qint64 &height, bool skipSums) {
    for (int i = from; i < to; ++i) {
      const TReportLine *source = rt.template_.Line(i);
      if (skipSums && holdsSumCell(*source)) continue;
      band.push_back(copyOf(*source, false, 0));
      sources.push_back(source);
      height += band.back()->GetLineHeight();
    }
  }

  // Bands and the data-row dataset; false for a template without a data line.
  bool start() {
    const ReportPageSettings &s = rt.template_.Settings;
    top = s.TopMargin;
    bottom = s.BottomMargin;
    page = rt.workingHeight_;
    for (int i = 0; i < rt.template_.LineCount(); ++i)
      if (holdsRowField(*rt.template_.Line(i))) {
        dataLineIndex = i;
        break;
      }
    if (dataLineIndex < 0) {
      std::vector<std::unique_ptr<TReportLine>> lines;
      std::vector<const TReportLine *> sources;
      qint64 unused = 0;
      buildBand(0, rt.template_.LineCount(), lines, sources, unused, false);
      for (auto &line : lines) rt.page_.AppendLine(std::move(line));
      rt.pageSources_ = sources;
      return false;
    }
    dataLine = rt.template_.Line(dataLineIndex);
    for (const auto &cell : dataLine->Cells) {
      const QString &text = cell->CellText();
      if (!text.startsWith('#')) continue;
      rows = rt.DatasetOfText(text);
      if (!rows) rows = rt.DefaultDataSet;
      break;
    }
    if (rows && rows->Active()) {
      recordCount = rows->RecordCount();
      rows->First();
    }
    // The header and both footers are filled once, on the first record.
    std::vector<std::unique_ptr<TReportLine>> headerLines;
    std::vector<const TReportLine *> headerSources;
    buildBand(0, dataLineIndex, headerLines, headerSources, header, false);
    headerCount = int(headerLines.size());
    for (auto &line : headerLines) rt.page_.AppendLine(std::move(line));
    rt.pageSources_ = headerSources;
    const int count = rt.template_.LineCount();
    buildBand(dataLineIndex + 1, count, pageFooter, pageFooterSources, footer, true);
    buildBand(dataLineIndex + 1, count, reportFooter, reportFooterSources, end, false);
    return true;
  }

  // A data row of the current record (its sums added, its number given) or a blank row.
  std::unique_ptr<TReportLine> makeRow(bool blank, RowEntry &entry) {
    int number = 0;
    if (!blank) number = ++rt.rowNumber_;
    auto row = copyOf(*dataLine, blank, number);
    entry = RowEntry{row->GetLineHeight(), {}};
    if (!blank) collectSums(entry);
    return row;
  }

  struct SumFailure {};

  void collectSums(RowEntry &entry) {
    try {
      for (int i = 0; i < dataLine->CellCount(); ++i) {
        const QString &text = dataLine->Cell(i)->CellText();
        if (!text.startsWith('#') || !rows) continue;
        TField *field = rows->FieldByName(TReportRunTime::FieldNameOfText(text));
        if (!field->IsNumeric() || field->IsNull()) continue;
        // Sums are kept for the first 41 cells only; a field further right adds to none.
        if (i < qz::report::SumPositions) entry.sums.emplace_back(i, field->AsFloat());
      }
    } catch (...) {
      throw SumFailure();
    }
  }

  // A row that leaves: the merge table forgets its cells first.
  void discard(std::unique_ptr<TReportLine> row) {
    if (row) rt.forgetMerges(*row);
  }

  void addRow(std::unique_ptr<TReportLine> row, RowEntry entry) {
    for (const auto &[position, value] : entry.sums) {
      rt.pageSums_[size_t(position)] += value;
      rt.runningTotals_[size_t(position)] += value;
    }
    used += entry.height;
    entries.push_back(std::move(entry));
    rt.page_.AppendLine(std::move(row));
    rt.pageSources_.push_back(dataLine);
  }

  std::unique_ptr<TReportLine> takeOffLast(RowEntry &entry) {
    entry = std::move(entries.back());
    entries.pop_back();
    for (const auto &[position, value] : entry.sums) {
      rt.pageSums_[size_t(position)] -= value;
      rt.runningTotals_[size_t(position)] -= value;
    }
    used -= entry.height;
    std::unique_ptr<TReportLine> row = std::move(rt.page_.Lines.back());
    rt.page_.Lines.pop_back();
    rt.pageSources_.pop_back();
    return row;
  }

  // Ends the page with a footer; false when the page has no row (page building stops).
  bool finishPage(std::vector<std::unique_ptr<TReportLine>> &band,
                  const std::vector<const TReportLine *> &sources) {
    if (entries.empty()) {
      if (recordCount > 0) {
        rt.outcome_ = PassOutcome::RowTooTall;
        showWarning(QStringLiteral("数据行高度超过页面，不能形成报表"));
      } else {
        rt.outcome_ = PassOutcome::NoData;
        showWarning(QStringLiteral("没有数据记录"));
      }
      return false;
    }
    if (store) {
      const int kept = rt.page_.LineCount();
      for (auto &line : band) rt.page_.AppendLine(std::move(line));
      rt.pageSources_.insert(rt.pageSources_.end(), sources.begin(), sources.end());
      rt.page_.Settings.FooterStartLine = kept;
      rt.LayoutPageLines();
      try {
        rt.StorePage(rt.pageNumber_, pageCount);
      } catch (...) {
        takeBack(band, kept);
        throw;
      }
      takeBack(band, kept);
    }
    // The rows go; the header stays for the next page.
    while (rt.page_.LineCount() > headerCount) {
      discard(std::move(rt.page_.Lines.back()));
      rt.page_.Lines.pop_back();
    }
    rt.pageSources_.resize(size_t(headerCount));
    entries.clear();
    used = 0;
    rt.pageSums_.fill(0);
    ++rt.pageNumber_;
    return true;
  }

  void takeBack(std::vector<std::unique_ptr<TReportLine>> &band, int kept) {
    for (size_t i = 0; i < band.size(); ++i) band[i] = std::move(rt.page_.Lines[size_t(kept) + i]);
    rt.page_.Lines.resize(size_t(kept));
    rt.pageSources_.resize(size_t(kept));
  }

  qint64 withPageFooter() const { return top + header + used + footer + bottom; }
  qint64 withReportFooter() const { return top + header + used + end + bottom; }

  void run() {
    if (!start()) {
      // One page of every line.
      rt.page_.Settings.FooterStartLine = rt.page_.LineCount();
      if (store) {
        rt.LayoutPageLines();
        rt.StorePage(rt.pageNumber_, pageCount);
      }
      ++rt.pageNumber_;
      return;
    }
    // Header and page footer alone overrunning the page leave no room for any row.
    if (recordCount > 0 && withPageFooter() > page)
      throw PageBuildError(QStringLiteral("the header and the page footer overrun the page"));
    int made = 0;
    for (;;) {
      std::unique_ptr<TReportLine> row;
      RowEntry entry;
      if (carried) {
        row = std::move(carried);
        entry = std::move(carriedEntry);
      } else {
        if (made >= recordCount) break;
        row = makeRow(false, entry);
        rows->Next();
        ++made;
      }
      addRow(std::move(row), std::move(entry));
      if (withPageFooter() > page && made < recordCount) {
        carried = takeOffLast(carriedEntry);
        if (!finishPage(pageFooter, pageFooterSources)) return;
      }
    }
    // The last page: filled with blank rows, or its last row moved to a page of its own when
    // the report footer does not fit under it.
    for (;;) {
      if (fillWithBlankRows()) return;
      if (withReportFooter() > page && !entries.empty()) {
        RowEntry entry;
        std::unique_ptr<TReportLine> last = takeOffLast(entry);
        if (!finishPage(pageFooter, pageFooterSources)) return;
        addRow(std::move(last), std::move(entry));
        continue;
      }
      finishPage(reportFooter, reportFooterSources);
      return;
    }
  }

  // With AddSpace and room left: blank rows down to the footer, then the report footer.
  bool fillWithBlankRows() {
    if (!rt.AddSpace || withReportFooter() >= page) return false;
    for (;;) {
      RowEntry entry;
      std::unique_ptr<TReportLine> blank = makeRow(true, entry);
      if (entry.height <= 0 || withReportFooter() + entry.height > page) {
        discard(std::move(blank));
        break;
      }
      addRow(std::move(blank), std::move(entry));
    }
    finishPage(reportFooter, reportFooterSources);
    return true;
  }
};

void TReportRunTime::fillLine(TReportLine &line, const TReportLine &source, TDataSet *rowDataSet,
                              bool blank, int rowNumber) {
  line.Cells.reserve(source.Cells.size());
  for (const auto &templateCell : source.Cells) {
    TReportCell *cell = line.AppendCell(std::make_unique<TReportCell>());
    FormatCellValue(blank, cell, rowDataSet, templateCell.get());
    if (rowNumber > 0 && templateCell->CellText() == rowNumberText())
      cell->SetCellText(QString::number(rowNumber));
  }
}

int TReportRunTime::Paginate(bool store, int pageCount) {
  ClearPages();
  pageSums_.fill(0);
  runningTotals_.fill(0);
  pageNumber_ = 1;
  // Row numbers start at 1 in every pass of every print, preview and rebuild.
  rowNumber_ = 0;
  outcome_ = PassOutcome::Complete;
  page_.Clear();
  page_.Settings = template_.Settings;
  pageSources_.clear();
  mergeTable_.clear();
  Pass pass(*this, store, pageCount);
  struct Tidy {
    TReportRunTime &rt;
    ~Tidy() {
      rt.page_.Clear();
      rt.pageSources_.clear();
      rt.mergeTable_.clear();
    }
  } tidy{*this};
  try {
    pass.run();
  } catch (const Pass::SumFailure &) {
    outcome_ = PassOutcome::SumError;
    showWarning(QStringLiteral("统计时发生错误，请检查模板设置是否正确"));
  }
  // The footers go before the page lines they may be merged with.
  pass.carried.reset();
  pass.pageFooter.clear();
  pass.reportFooter.clear();
  if (!store) return pageNumber_ - 1;
  return pass.dataLineIndex < 0 ? 0 : pass.dataLineIndex;
}

void TReportRunTime::StorePage(int pageNumber, int pageCount) {
  if (progressShown_ && Windows()) Windows()->ProgressPage(*this, pageNumber);
  pageStreams_.append(QByteArray());
  QBuffer buffer(&pageStreams_.last());
  buffer.open(QIODevice::WriteOnly);
  WritePage(buffer, pageNumber, pageCount, 0);
}

void TReportRunTime::WritePage(QIODevice &stream, int pageNumber, int pageCount, qint64 position) {
  // The page texts are worked out for the writing only: the header lines stand on every page.
  struct Kept {
    TReportCell *cell;
    QString text;
    QString format;
  };
  std::vector<Kept> kept;
  for (int l = 0; l < page_.LineCount(); ++l) {
    const TReportLine *line = page_.Line(l);
    const TReportLine *source = size_t(l) < pageSources_.size() ? pageSources_[size_t(l)] : nullptr;
    for (int c = 0; c < line->CellCount(); ++c) {
      TReportCell *cell = line->Cell(c);
      const TReportCell *templateCell = source ? source->Cell(c) : nullptr;
      const bool workedOut = templateCell && isWrittenOut(templateCell->CellText());
      if (!workedOut && cell->CellDispFormt().isEmpty()) continue;
      kept.push_back({cell, cell->CellText(), cell->CellDispFormt()});
      if (workedOut) {
        const QString &text = cell->CellText();
        const QString upper = asciiUpper(text);
        const QString format = cell->CellDispFormt();
        QString written = text;
        if (upper == QStringLiteral("`PAGENUM")) {
          written = QStringLiteral("第 %1 页").arg(pageNumber);
        } else if (upper == QStringLiteral("`PAGENUM/")) {
          written = QStringLiteral("第 %1/%2 页").arg(pageNumber).arg(pageCount);
        } else if (upper == QStringLiteral("`PAGENUM-")) {
          written = QStringLiteral("第 %1-%2 页").arg(pageCount).arg(pageNumber);
        } else if (upper.startsWith(QStringLiteral("`SUMPAGE("))) {
          written = EvalSumPage(format, text);
        } else if (upper.startsWith(QStringLiteral("`SUM("))) {
          written = EvalSumAll(format, text);
          if (written.isEmpty()) written = QStringLiteral("0");
        }
        cell->AssignCellText(written);
      }
      cell->SetCellDispFormt(QString());
    }
  }
  struct Restore {
    std::vector<Kept> &kept;
    ~Restore() {
      for (const Kept &k : kept) {
        k.cell->AssignCellText(k.text);
        k.cell->SetCellDispFormt(k.format);
      }
    }
  } restore{kept};
  qz::report::writeTemplate(stream, position, page_);
}

void TReportRunTime::LoadPage(int pageNumber) {
  if (pageNumber < 1 || pageNumber > pageStreams_.size())
    throw Exception(QStringLiteral("没有第 %1 页").arg(pageNumber));
  page_.Clear();
  pageSources_.clear();
  // Stored pages are read as written: no text is rewritten.
  if (!qz::report::readTemplate(pageStreams_[pageNumber - 1], 0, page_).ok())
    throw Exception(QStringLiteral("第 %1 页不能读出").arg(pageNumber));
}

namespace {

struct SumMessages {
  QString syntax;
  QString zero;
};

QString sumText(const qz::report::SumEvaluation &sum, const SumMessages &messages,
                const QString &format, bool total) {
  for (qz::report::SumProblem problem : sum.problems)
    showWarning(problem == qz::report::SumProblem::Syntax ? messages.syntax : messages.zero);
  if (!sum.complete) return {};
  if (sum.value == 0) return total ? QStringLiteral("0") : QString();
  if (format == qz::report::capitalsFormat())
    return MoneyToChineseCapitals(qz::formatFixed(sum.value, 2));
  return qz::report::formatDisplayNumber(format, sum.value);
}

}  // namespace

QString TReportRunTime::EvalSumAll(const QString &format, const QString &cellText) {
  static const SumMessages messages{QStringLiteral("统计时发生错误，请检查`SumAll()设置是否正确"),
                                    QStringLiteral("模板中`SumAll()括号内参数不应为零")};
  return sumText(qz::report::evaluateSum(cellText, 5, runningTotals_), messages, format, true);
}

QString TReportRunTime::EvalSumPage(const QString &format, const QString &cellText) {
  static const SumMessages messages{QStringLiteral("统计时发生错误，请检查`Sumpage()设置是否正确"),
                                    QStringLiteral("模板中`Sumpage()括号内参数不应为零")};
  return sumText(qz::report::evaluateSum(cellText, 9, pageSums_), messages, format, false);
}
