// libFuzzer target for the template reader. Whatever the bytes, the reader refuses them and
// leaves the page it was given as it was, or builds a consistent page whose saved bytes read
// back with the same lines, cells and merges.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Gbk.h"
#include "reports/ReportTemplate.h"
#include "tests/reports/TemplateFixtures.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

void check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Lines, cells and merges by position.
QByteArray shapeOf(const ReportPage &page) {
  QByteArray shape;
  for (int l = 0; l < page.LineCount(); ++l) {
    const TReportLine *line = page.Line(l);
    shape += QByteArray::number(line->CellCount()) + ':';
    for (int c = 0; c < line->CellCount(); ++c)
      shape += QByteArray::number(line->Cell(c)->SlaveCount()) + ',';
    shape += ';';
  }
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Fixed heights: no font system here, and the outcome must not depend on one.
  static const FixedMeasurer measurer = fixtureMeasurer();
  setCellTextMeasurer(&measurer);
  static const QByteArray held = templateBytes(oneCellPage());

  const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
  ReportPage page;
  check(readTemplate(held, 0, page, &page).ok(), "the held page reads");
  const TemplateRead read = readTemplate(input, 0, page, &page);
  if (!read.ok()) {
    check(read.status != TemplateStatus::Ok, "a refusal has a status");
    check(templateBytes(page) == held, "a refused template leaves the page as it was");
    return 0;
  }
  check(read.end >= 2 && read.end <= qint64(size), "the template ends within the input");
  check(mergeProblem(page).isEmpty(), "an accepted page is consistent");
  const QByteArray saved = templateBytes(page);
  ReportPage again;
  check(readTemplate(saved, 0, again).ok(), "what is saved reads back");
  check(shapeOf(again) == shapeOf(page), "and has the same lines, cells and merges");
  for (int l = 0; l < page.LineCount(); ++l)
    for (int c = 0; c < page.Line(l)->CellCount(); ++c)
      check(again.CellAt(l, c)->CellText() == page.CellAt(l, c)->CellText() ||
                qz::gbk::encodeGb18030(page.CellAt(l, c)->CellText()).size() >
                    MaxCellTextBytes,
            "and the same texts");
  return 0;
}
