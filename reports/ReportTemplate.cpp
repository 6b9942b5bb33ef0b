/*
 * Lays out a report page and converts it to and from one little-endian binary format. Writing goes
 * from templateBytes to a device or a file. Reading goes the other way: readTemplate checks the
 * version mark, a bounds-checked cursor fills a fresh page, and that page replaces the caller's
 * only after it has passed the checks. Merges link cells by pointer in memory and by line and cell
 * position in the bytes, so links are resolved once all cells exist, and mergeProblem then judges
 * them. The field order in templateBytes and in the reader must change together.
 */
#include "reports/ReportTemplate.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>
#include <QSet>

#include "platform/core/Gbk.h"
#include "reports/ReportBitmap.h"

// ---------------------------------------------------------------------------------------------
// The page.

ReportPage::ReportPage() = default;
ReportPage::~ReportPage() = default;
ReportPage::ReportPage(ReportPage &&other) noexcept
    : Settings(other.Settings), Lines(std::move(other.Lines)) {
  // The lines now belong to this page, but those that named the other page as their control still
  // point at it until this call redirects them.
  adoptLines(&other);
}

ReportPage &ReportPage::operator=(ReportPage &&other) noexcept {
  // Without this check, a self-assignment would move the line vector onto itself.
  if (this == &other) return *this;
  Settings = other.Settings;
  // The lines this page held before are destroyed here, so pointers to them or their cells end
  // with the assignment.
  Lines = std::move(other.Lines);
  adoptLines(&other);
  return *this;
}

// Only lines that pointed at the previous page are redirected. A line held by some other control,
// or by none, keeps what it has.
void ReportPage::adoptLines(const ReportLineOwner *previous) {
  for (const auto &line : Lines)
    if (line->OwnerControl == previous) line->OwnerControl = this;
}

TReportLine *ReportPage::Line(int index) const {
  // The range test comes before the cast to size_t, so -1 gives null instead of a huge index.
  return index >= 0 && index < LineCount() ? Lines[size_t(index)].get() : nullptr;
}

TReportCell *ReportPage::CellAt(int line, int cell) const {
  const TReportLine *l = Line(line);
  return l ? l->Cell(cell) : nullptr;
}

TReportLine *ReportPage::AppendLine(std::unique_ptr<TReportLine> line) {
  Lines.push_back(std::move(line));
  return Lines.back().get();
}

void ReportPage::Clear() { Lines.clear(); }

// Works in three passes because each needs the one before: masters are measured first, line
// heights are computed next, and only then can the tops be summed. With a top margin of 77 and
// line heights of 30 and 20, the tops become 77 and 107.
void ReportPage::UpdateLines() {
  for (const auto &line : Lines)
    for (const auto &cell : line->Cells)
      if (cell->SlaveCount() > 0) cell->CalcMinCellHeight();
  for (const auto &line : Lines) line->CalcLineHeight();
  // The running sum is 64 bits wide and is clamped only when handed to a line, so a very long page
  // does not overflow while adding.
  qint64 top = Settings.TopMargin;
  for (int i = 0; i < LineCount(); ++i) {
    TReportLine *line = Lines[size_t(i)].get();
    line->LineIndex = i;
    line->SetLineTop(qz::report::clampToPage(top));
    // Called for its effect on the line after index and top are set; the returned rectangle is not
    // used here.
    line->GetLineRect();
    top += line->GetLineHeight();
  }
}

// ---------------------------------------------------------------------------------------------
// Merge consistency.

namespace qz::report {
namespace {

struct Position {
  int line = -1;
  int cell = -1;
};

// Maps each cell pointer to where it stands now, counted from the vectors and not from the stored
// LineIndex and CellIndex. The map holds only until lines or cells are added, removed or moved.
QHash<const TReportCell *, Position> positionsOf(const ReportPage &page) {
  QHash<const TReportCell *, Position> positions;
  for (int l = 0; l < page.LineCount(); ++l) {
    const TReportLine *line = page.Line(l);
    for (int c = 0; c < line->CellCount(); ++c) positions.insert(line->Cell(c), {l, c});
  }
  return positions;
}

}  // namespace

// Checks every cell from both sides of a merge and returns the first problem met. Hash order is
// arbitrary, so a page with several problems may report any one of them. Slaves need not stand in
// consecutive lines, and their cell positions are not compared with the master's.
QString mergeProblem(const ReportPage &page) {
  const QHash<const TReportCell *, Position> positions = positionsOf(page);
  // How many cells name each master: with every listed slave naming its master and no slave
  // listed twice, the counts agree only when every cell that names a master is listed by it.
  QHash<const TReportCell *, qsizetype> named;
  for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
    const TReportCell *cell = it.key();
    const Position at = it.value();
    if (const TReportCell *owner = cell->OwnerCell()) {
      if (owner == cell) return QStringLiteral("a cell merged under itself");
      if (!positions.contains(owner)) return QStringLiteral("a master outside the page");
      ++named[owner];
    }
    if (cell->SlaveCount() == 0) continue;
    // Merges are one level deep: a cell is either a master or a slave, never both.
    if (cell->OwnerCell()) return QStringLiteral("a slave that has slaves of its own");
    QSet<int> lines;
    for (const TReportCell *slave : cell->SlaveCells()) {
      if (slave == cell) return QStringLiteral("a cell merged under itself");
      // The lookup comes before the slave is dereferenced, so a pointer to a cell outside this
      // page is compared but not followed.
      const auto found = positions.constFind(slave);
      if (found == positions.cend()) return QStringLiteral("a slave outside the page");
      if (slave->OwnerCell() != cell) return QStringLiteral("a slave whose owner is another cell");
      if (found->line <= at.line)
        return QStringLiteral("a slave above its master or in the master's line");
      // This also catches one slave listed twice, since both entries lie in the same line; the
      // count comparison after the loop relies on that.
      if (lines.contains(found->line)) return QStringLiteral("two slaves in one line");
      lines.insert(found->line);
    }
  }
  // If three cells name a master that lists two slaves, 3 differs from 2 and the unlisted cell is
  // found out.
  for (auto it = named.cbegin(); it != named.cend(); ++it)
    if (it.value() != it.key()->SlaveCount())
      return QStringLiteral("an owner that does not list its slave");
  return {};
}

}  // namespace qz::report

// ---------------------------------------------------------------------------------------------
// Writing.

namespace qz::report {
namespace {

// Appends values byte by byte, lowest byte first, so the result does not depend on the machine's
// byte order. The mark 0xAA57 becomes 57 AA, and -1 becomes four FF bytes.
class Writer {
 public:
  QByteArray out;
  void u8(quint8 v) { out.append(char(v)); }
  void u16(quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
  }
  void i32(qint32 v) { u32(quint32(v)); }
  void u32(quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
  }
  void rect(const ReportRect &r) {
    i32(r.Left);
    i32(r.Top);
    i32(r.Right);
    i32(r.Bottom);
  }
  // The length prefix counts encoded bytes, not characters, and is taken after the cut. The reader
  // refuses anything above the same MaxCellTextBytes, so the cut keeps long texts readable.
  void text(const QString &t) {
    const QByteArray bytes = encodeCut(t, MaxCellTextBytes);
    i32(qint32(bytes.size()));
    out.append(bytes);
  }
};

}  // namespace

QByteArray templateBytes(const ReportPage &page) {
  const ReportPageSettings &s = page.Settings;
  const QHash<const TReportCell *, Position> positions = positionsOf(page);
  Writer w;
  w.u16(TemplateMark);
  w.i32(100);  // the scale is always written as 100
  for (qint32 v :
       {s.PageWidth, s.PageHeight, s.LeftMargin, s.TopMargin, s.RightMargin, s.BottomMargin,
        s.LeftMarginMm, s.TopMarginMm, s.RightMarginMm, s.BottomMarginMm})
    w.i32(v);
  w.u8(s.Reserved1);
  w.i32(s.Reserved2);
  w.i32(s.Reserved3);
  w.i32(page.LineCount());
  // All cell counts stand together before the first line record, which lets the reader create
  // every cell before it meets a reference to one.
  for (const auto &line : page.Lines) w.i32(line->CellCount());
  for (const auto &line : page.Lines) {
    w.i32(line->LineIndex);
    w.i32(line->NeededLineHeight);
    w.i32(line->DragHeight);
    w.i32(line->LineTop());
    w.rect(line->LineRect);
    for (const auto &cell : line->Cells) {
      w.i32(cell->CellLeftMargin);
      w.i32(cell->CellIndex);
      w.i32(cell->CellLeft());
      w.i32(cell->CellWidth());
      w.rect(cell->CellRect);
      w.rect(cell->TextRect);
      w.i32(cell->MinCellHeight);
      w.i32(cell->RequiredCellHeight);
      w.i32(cell->MergedTextHeight);
      w.u8(cell->LeftLine());
      w.i32(cell->LeftLineWidth());
      w.u8(cell->TopLine());
      w.i32(cell->TopLineWidth());
      w.u8(cell->RightLine());
      w.i32(cell->RightLineWidth());
      w.u8(cell->BottomLine());
      w.i32(cell->BottomLineWidth());
      w.u32(cell->Diagonal);
      w.u32(cell->TextColor());
      w.u32(cell->BkColor());
      w.i32(cell->HorzAlign);
      w.i32(cell->VertAlign);
      w.text(cell->CellText());
      w.text(cell->CellDispFormt());
      // The picture byte says that a picture follows, never more.
      QByteArray picture;
      if (cell->HasBitmap) {
        picture = cell->ReadBitmapBytes();
        // The image is encoded only when ReadBitmapBytes gives nothing. If encoding also yields
        // nothing, the picture byte is 0 and the cell is stored without a picture. No length is
        // written, because the reader learns it from the picture itself.
        if (picture.isEmpty()) picture = encodeBmp(cell->CellBitmap);
      }
      w.u8(picture.isEmpty() ? 0 : 1);
      w.out.append(picture);
      w.out.append(cell->GetLogFont().toBytes());
      // References by position, so that a merge never points at a stale number.
      const auto owner = positions.constFind(cell->OwnerCell());
      // An owner that is not on this page has no position to store, so the cell is written as
      // having none.
      if (cell->OwnerCell() && owner != positions.cend()) {
        w.i32(owner->line);
        w.i32(owner->cell);
      } else {
        w.i32(-1);
        w.i32(-1);
      }
      // Slaves outside the page are dropped before counting, so the count written always equals
      // the number of pairs that follow.
      QList<Position> slaves;
      for (const TReportCell *slave : cell->SlaveCells())
        if (const auto found = positions.constFind(slave); found != positions.cend())
          slaves << *found;
      w.i32(qint32(slaves.size()));
      for (const Position &p : slaves) {
        w.i32(p.line);
        w.i32(p.cell);
      }
    }
  }
  // The tail is five 32-bit values, 20 bytes, in the order readPage takes them.
  for (qint32 v : {s.PaperSize, s.Orientation, s.PaperLength, s.PaperWidth, s.FooterStartLine})
    w.i32(v);
  return w.out;
}

void writeTemplate(QIODevice &device, qint64 position, const ReportPage &page) {
  // The whole template is built before the device is touched. A write that takes fewer bytes than
  // given counts as a failure, and bytes of the device beyond the new template are left as they
  // are.
  const QByteArray bytes = templateBytes(page);
  if (!device.seek(position) || device.write(bytes) != bytes.size())
    throw EWriteError(QStringLiteral("报表模板写入过程发生错误"));
}

void saveTemplateFile(const QString &fileName, const ReportPage &page) {
  const QByteArray bytes = templateBytes(page);
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(QStringLiteral("不能创建报表模板文件：") + fileName);
  // QSaveFile collects the data apart from the target and puts it in place on commit. Throwing
  // before a successful commit discards the new data and leaves the existing file.
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw EWriteError(QStringLiteral("报表模板文件写入过程发生错误：") + fileName);
}

}  // namespace qz::report

// ---------------------------------------------------------------------------------------------
// Reading.

namespace {

// A template that cannot be what it says it is; caught by the reader.
struct Malformed {
  QString problem;
};

// Pixel and millimetre values beyond this are no page's: the template is damaged.
constexpr qint64 MaxMagnitude = qz::report::MaxPagePixels;

// Reads forward through bytes it does not own, so the buffer must outlive it. Each read calls need
// first and throws Malformed before moving, which keeps pos_ between 0 and size_. Code that uses
// here() directly must call need itself or pass remaining() along.
class Cursor {
 public:
  Cursor(const char *data, qint64 size) : data_(data), size_(size) {}
  qint64 position() const { return pos_; }
  qint64 remaining() const { return size_ - pos_; }
  const char *here() const { return data_ + pos_; }
  void need(qint64 n) const {
    if (n < 0 || n > remaining()) throw Malformed{QStringLiteral("the template ends early")};
  }
  void skip(qint64 n) {
    need(n);
    pos_ += n;
  }
  quint8 u8() {
    need(1);
    return quint8(data_[pos_++]);
  }
  quint16 u16() {
    need(2);
    // The casts to quint8 stop bytes of 0x80 and above from being sign-extended where char is
    // signed: 57 AA gives 0x57 | 0xAA00 = 0xAA57.
    const quint16 v = quint16(quint8(data_[pos_]) | quint8(data_[pos_ + 1]) << 8);
    pos_ += 2;
    return v;
  }
  quint32 u32() {
    need(4);
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v |= quint32(quint8(data_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  qint32 i32() { return qint32(u32()); }
  // A pixel or millimetre value of a page.
  qint32 measure() {
    // The limit holds in both directions and the limit itself is accepted. Values read with i32
    // instead, such as indexes, alignments and paper settings, are taken without this check.
    const qint32 v = i32();
    if (v < -MaxMagnitude || v > MaxMagnitude)
      throw Malformed{QStringLiteral("a size beyond any page")};
    return v;
  }
  ReportRect rect() {
    ReportRect r;
    r.Left = measure();
    r.Top = measure();
    r.Right = measure();
    r.Bottom = measure();
    return r;
  }
  QString text() {
    const qint32 length = i32();
    if (length < 0 || length > qz::report::MaxCellTextBytes)
      throw Malformed{QStringLiteral("a text longer than 3000 bytes or of negative length")};
    need(length);
    const QByteArray bytes(here(), length);
    pos_ += length;
    // GB18030 extends GBK, so texts stored as GBK decode here too.
    return qz::gbk::decodeGb18030(bytes);
  }

 private:
  const char *data_;
  qint64 size_;
  qint64 pos_ = 0;
};

// A stored position, kept until all cells exist; -1 on both sides means none.
struct Reference {
  qint32 line = -1;
  qint32 cell = -1;
};

}  // namespace

// Fills an empty page in two steps: readPage creates the cells and takes their values while
// collecting references by position, then resolve turns those into pointers. It sets the private
// fields of lines and cells directly, so no setter runs on half-read data.
class ReportTemplateReader {
 public:
  ReportTemplateReader(const char *data, qint64 size) : in_(data, size) {}

  // Builds the page; throws Malformed.
  void read(quint16 version, ReportPage &page) {
    try {
      readPage(version, page);
    } catch (const Malformed &) {
      untie(page);
      throw;
    }
  }

  // Counted from the start of the data given to the reader, which begins after the two mark bytes.
  qint64 end() const { return in_.position(); }

 private:
  void readPage(quint16 version, ReportPage &page) {
    ReportPageSettings &s = page.Settings;
    in_.i32();  // the scale: always taken as 100
    s.PageWidth = in_.measure();
    s.PageHeight = in_.measure();
    s.LeftMargin = in_.measure();
    s.TopMargin = in_.measure();
    s.RightMargin = in_.measure();
    s.BottomMargin = in_.measure();
    s.LeftMarginMm = in_.measure();
    s.TopMarginMm = in_.measure();
    s.RightMarginMm = in_.measure();
    s.BottomMarginMm = in_.measure();
    s.Reserved1 = in_.u8();
    s.Reserved2 = in_.i32();
    s.Reserved3 = in_.i32();

    const qint32 lineCount = in_.i32();
    // Every line takes its count, its record and nothing less; the tail follows.
    constexpr qint64 TailSize = 20, LineSize = 32;
    // Tested before anything is allocated for the lines, in 64 bits so the product cannot wrap.
    // Ten lines need at least 10 * 36 + 20 = 380 bytes.
    if (lineCount < 0 || qint64(lineCount) * (4 + LineSize) + TailSize > in_.remaining())
      throw Malformed{QStringLiteral("a line count beyond the bytes present")};
    // The smallest possible cell: empty texts, no picture, no slaves. The oldest version takes 176
    // bytes, the next adds 4 for the length of the display format, and the newest adds 1 more for
    // the picture byte, 181 in all.
    const qint64 cellSize = 176 + (version == qz::report::TemplateMarkOldest ? 0 : 4) +
                            (version == qz::report::TemplateMark ? 1 : 0);
    std::vector<qint32> cellCounts(static_cast<size_t>(lineCount));
    qint64 cells = 0;
    for (qint32 &count : cellCounts) {
      count = in_.i32();
      if (count < 0) throw Malformed{QStringLiteral("a negative cell count")};
      cells += count;
    }
    // The counts themselves have been read by now, so only line records, cells and tail are
    // weighed against what remains. This comes before any cell is created.
    if (cells * cellSize + lineCount * LineSize + TailSize > in_.remaining())
      throw Malformed{QStringLiteral("cell counts beyond the bytes present")};

    // Every cell exists before any record is read: references may point further down.
    page.Lines.reserve(size_t(lineCount));
    for (qint32 count : cellCounts) {
      TReportLine *line = page.AppendLine(std::make_unique<TReportLine>());
      line->Cells.reserve(size_t(count));
      for (qint32 i = 0; i < count; ++i) line->AppendCell(std::make_unique<TReportCell>());
    }
    // One entry per cell in reading order, line by line; resolve walks the page the same way and
    // matches them by running number.
    std::vector<Reference> owners;
    std::vector<std::vector<Reference>> slaves;
    owners.reserve(size_t(cells));
    slaves.reserve(size_t(cells));
    for (const auto &line : page.Lines) {
      line->LineIndex = in_.i32();
      line->NeededLineHeight = in_.measure();
      line->DragHeight = in_.measure();
      line->lineTop_ = in_.measure();
      line->LineRect = in_.rect();
      for (const auto &cell : line->Cells) readCell(version, *cell, owners, slaves);
    }
    s.PaperSize = in_.i32();
    s.Orientation = in_.i32();
    s.PaperLength = in_.i32();
    s.PaperWidth = in_.i32();
    s.FooterStartLine = in_.i32();
    // Runs last because it needs every cell and every collected reference.
    resolve(page, owners, slaves);
  }

  void readCell(quint16 version, TReportCell &cell, std::vector<Reference> &owners,
                std::vector<std::vector<Reference>> &slaves) {
    cell.CellLeftMargin = in_.measure();
    cell.CellIndex = in_.i32();
    cell.cellLeft_ = in_.measure();
    cell.cellWidth_ = in_.measure();
    cell.CellRect = in_.rect();
    cell.TextRect = in_.rect();
    cell.MinCellHeight = in_.measure();
    cell.RequiredCellHeight = in_.measure();
    cell.MergedTextHeight = in_.measure();
    // Any value other than 0 switches the border on, while the writer stores the flag itself.
    cell.leftLine_ = in_.u8() != 0;
    cell.leftLineWidth_ = in_.measure();
    cell.topLine_ = in_.u8() != 0;
    cell.topLineWidth_ = in_.measure();
    cell.rightLine_ = in_.u8() != 0;
    cell.rightLineWidth_ = in_.measure();
    cell.bottomLine_ = in_.u8() != 0;
    cell.bottomLineWidth_ = in_.measure();
    cell.Diagonal = in_.u32();
    cell.textColor_ = in_.u32();
    cell.bkColor_ = in_.u32();
    cell.HorzAlign = in_.i32();
    cell.VertAlign = in_.i32();
    cell.cellText_ = in_.text();
    // In the oldest version the field is absent, so the cell keeps its initial display format and
    // no bytes are consumed.
    if (version != qz::report::TemplateMarkOldest) cell.cellDispFormt_ = in_.text();
    if (version == qz::report::TemplateMark && in_.u8() != 0) {
      // The decoder is given everything that remains and reports how long the picture was; the
      // cursor then moves by exactly that length to reach the font.
      const qz::report::BmpRead picture = qz::report::decodeBmp(in_.here(), in_.remaining());
      if (!picture.ok) throw Malformed{QString::fromUtf8(picture.problem)};
      cell.readBitmap_ = QByteArray(in_.here(), picture.length);
      in_.skip(picture.length);
      cell.CellBitmap = picture.image;
      // Taken from the image just decoded. Qt gives an altered image another key, so this ties the
      // kept bytes to the picture they came from.
      cell.readBitmapKey_ = cell.CellBitmap.cacheKey();
      cell.HasBitmap = true;
    }
    // fromBytes gets a bare pointer without a length, so the bytes must be known to be there
    // first.
    in_.need(LogFont::Size);
    cell.logFont_ = LogFont::fromBytes(in_.here());
    in_.skip(LogFont::Size);
    Reference owner;
    owner.line = in_.i32();
    owner.cell = in_.i32();
    owners.push_back(owner);
    const qint32 count = in_.i32();
    // Each reference takes 8 bytes, so a count of 1000 needs 8000 bytes still present. Checking
    // first keeps a damaged count from causing a huge allocation.
    if (count < 0 || qint64(count) * 8 > in_.remaining())
      throw Malformed{QStringLiteral("a slave count beyond the bytes present")};
    std::vector<Reference> list(static_cast<size_t>(count));
    for (Reference &r : list) {
      r.line = in_.i32();
      r.cell = in_.i32();
    }
    // A cell without slaves adds an empty list too; leaving it out would shift the slaves of all
    // later cells.
    slaves.push_back(std::move(list));
  }

  static TReportCell *cellOf(const ReportPage &page, const Reference &r) {
    TReportCell *cell = page.CellAt(r.line, r.cell);
    if (!cell)
      throw Malformed{QStringLiteral("a cell reference outside the stored lines and cells")};
    return cell;
  }

  static void resolve(ReportPage &page, const std::vector<Reference> &owners,
                      const std::vector<std::vector<Reference>> &slaves) {
    size_t n = 0;
    for (const auto &line : page.Lines) {
      for (const auto &cell : line->Cells) {
        const Reference &owner = owners[n];
        // Writers mark "no owner" with -1 on both sides; anything else names a cell.
        if (owner.line != -1 || owner.cell != -1) cell->ownerCell_ = cellOf(page, owner);
        for (const Reference &r : slaves[n]) {
          TReportCell *slave = cellOf(page, r);
          cell->slaveCells_.append(slave);
        }
        ++n;
      }
    }
    // Both directions are linked exactly as stored and judged only now, since the check compares
    // owners with slave lists across the whole page.
    const QString problem = qz::report::mergeProblem(page);
    if (!problem.isEmpty()) throw Malformed{problem};
  }

  // Merges of a refused template are not to be trusted: they are untied before the cells go,
  // so that no cell unlinks itself through a list that names it wrongly.
  static void untie(ReportPage &page) {
    for (const auto &line : page.Lines)
      for (const auto &cell : line->Cells) {
        cell->ownerCell_ = nullptr;
        cell->slaveCells_.clear();
      }
  }

  Cursor in_;
};

namespace qz::report {

TemplateRead readTemplate(const QByteArray &bytes, qint64 position, ReportPage &page,
                          ReportLineOwner *lineOwner) {
  TemplateRead result;
  // A position equal to the size passes here and is caught by the two-byte test below. The early
  // returns set only the problem, because the status starts as Malformed.
  if (position < 0 || position > bytes.size()) {
    result.problem = QStringLiteral("the template ends early");
    return result;
  }
  const char *data = bytes.constData() + position;
  const qint64 size = bytes.size() - position;
  if (size < 2) {
    result.problem = QStringLiteral("the template ends early");
    return result;
  }
  result.version = quint16(quint8(data[0]) | quint8(data[1]) << 8);
  if (result.version != TemplateMarkOldest && result.version != TemplateMarkFormats &&
      result.version != TemplateMark) {
    result.status = TemplateStatus::UnknownVersion;
    result.problem = QStringLiteral("unknown version mark");
    return result;
  }
  // The template is read into a separate page, so a failure at any point leaves the caller's page
  // as it was.
  ReportPage fresh;
  ReportTemplateReader reader(data + 2, size - 2);
  try {
    reader.read(result.version, fresh);
  } catch (const Malformed &m) {
    result.problem = m.problem;
    return result;
  }
  // The move that follows redirects only lines pointing at the temporary page, so the owner given
  // here survives it, null included.
  for (const auto &line : fresh.Lines) line->OwnerControl = lineOwner;
  page = std::move(fresh);
  // Replaces the stored line numbers and tops with freshly computed ones.
  page.UpdateLines();
  result.status = TemplateStatus::Ok;
  // The reader counts from behind the mark, hence the 2: a template at position 100 whose reader
  // consumed 398 bytes ends at 500.
  result.end = position + 2 + reader.end();
  return result;
}

TemplateRead readTemplate(QIODevice &device, qint64 position, ReportPage &page,
                          ReportLineOwner *lineOwner) {
  // Seeks only when needed, so a device already at the right place does not have to support it.
  if (device.pos() != position && !device.seek(position)) {
    TemplateRead result;
    result.problem = QStringLiteral("the template ends early");
    return result;
  }
  // Reads the device to its end, so afterwards its position is not the end of the template. A
  // caller with more data behind it must seek to result.end, which is shifted here from the
  // buffer's start to the device's.
  TemplateRead result = readTemplate(device.readAll(), 0, page, lineOwner);
  if (result.ok()) result.end += position;
  return result;
}

TemplateRead loadTemplateFile(const QString &fileName, ReportPage &page,
                              ReportLineOwner *lineOwner) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("不能打开报表模板文件：") + fileName);
  // Damaged content is reported through the result, not by an exception. Bytes after the template
  // are not an error; the result's end tells where it stopped.
  return readTemplate(file, 0, page, lineOwner);
}

}  // namespace qz::report
