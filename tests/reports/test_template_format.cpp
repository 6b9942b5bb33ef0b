// The template format: golden bytes assembled from the format's tables, a round trip that a
// second decoder checks field by field, the older versions, refused marks, texts in GBK and
// GB18030 and their limit, files and devices, and the fuzzer's seeds.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core/Gbk.h"
#include "reports/ReportBitmap.h"
#include "reports/ReportTemplate.h"
#include "tests/reports/TemplateCodec.h"
#include "tests/reports/TemplateFixtures.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// The bytes of the format's tables, field by field.
class Bytes : public TemplateEncoder {
 public:
  // Appends each value as a 32-bit field and returns the object, so that calls to n, b and raw can
  // be chained in the order the fields have in the file.
  Bytes &n(std::initializer_list<qint32> values) {
    for (qint32 v : values) i32(v);
    return *this;
  }
  Bytes &b(std::initializer_list<quint8> values) {
    for (quint8 v : values) u8(v);
    return *this;
  }
  // Appends bytes as they are, with no length in front; a caller that needs a length writes it
  // first with n.
  Bytes &raw(const QByteArray &bytes) {
    out.append(bytes);
    return *this;
  }
};

// The header of a new template with `lines` lines of one cell.
Bytes header(int lines) {
  // The fixed part is 59 bytes: a 2-byte mark, eleven 32-bit values, one byte and three more
  // 32-bit values, the last being the line count. One cell count of 4 bytes follows for each line,
  // so a page of one line has a header of 63 bytes.
  Bytes h;
  h.u16(0xAA57);
  h.n({100, 758, 1037, 77, 77, 38, 58, 20, 20, 10, 15}).b({1}).n({2000, 1, lines});
  for (int i = 0; i < lines; ++i) h.n({1});
  return h;
}

// A default cell 100 pixels wide at the top-left margin corner, measured 20 high.
void defaultCellBefore(Bytes &b, int line) {
  const int top = 77 + 20 * line;
  b.n({5, 0, 77, 100, 77, top, 177, top + 20, 83, top + 2, 171, top + 18, 0, 20, 0});
  // Four borders, each a one-byte visible flag followed by a 32-bit width of 1.
  b.b({1}).n({1}).b({1}).n({1}).b({1}).n({1}).b({1}).n({1});
  b.n({0, 0, 0xFFFFFF, 0, 1});
}

// The font takes 60 bytes: five 32-bit values, eight single bytes and a face name field of 32
// bytes, here 4 bytes of name and 28 zeros.
void defaultFontAndNoMerge(Bytes &b) {
  b.n({-16, 0, 0, 0, 0}).b({0, 0, 0, 1, 0, 0, 0, 0});
  b.raw(QByteArray::fromHex("cbcecce5") + QByteArray(28, '\0'));
  // Owner line and owner cell are both -1 for a cell with no owner, and the 0 is the number of
  // slave cells.
  b.n({-1, -1, 0});
}

TEST(TemplateFormat, OneLineWithOneDefaultCellIs296Bytes) {
  FixedMeasurer measurer;  // 16 for "汉"
  MeasurerScope scope(measurer);
  Bytes expected = header(1);
  expected.n({0, 20, 0, 77, 77, 77, 177, 97});
  defaultCellBefore(expected, 0);
  expected.n({0, 0}).b({0});  // no text, no display format, no picture
  defaultFontAndNoMerge(expected);
  expected.n({0, 0, 0, 0, 0});
  ASSERT_EQ(expected.out.size(), 296);
  EXPECT_EQ(templateBytes(oneCellPage()).toHex(' ').toStdString(),
            expected.out.toHex(' ').toStdString());
}

TEST(TemplateFormat, ATextAFormatAndAPictureAsTabled) {
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  Bytes expected = header(1);
  expected.n({0, 20, 0, 77, 77, 77, 177, 97});
  defaultCellBefore(expected, 0);
  // The length in front of a text counts bytes, not characters: two Chinese characters give 4.
  expected.n({4}).raw(QByteArray::fromHex("b5b5b0b8"));  // 档案 in GBK
  expected.n({4}).raw("0.00");
  expected.b({1});
  // The picture: file header, a 40-byte info header of 24 bits with its image size, then the
  // rows from the bottom, each padded to 4 bytes.
  expected.raw("BM").n({70}).u16(0);
  expected.u16(0);
  // Pixel data starts at 54, after 14 bytes of file header and 40 of info header. A row of two
  // pixels takes 6 bytes, padded to 8, so two rows make 16 and the whole picture 70.
  expected.n({54, 40, 2, 2}).u16(1);
  expected.u16(24);
  expected.n({0, 16, 0, 0, 0, 0});
  expected.b({0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0});  // blue, white
  expected.b({0, 0, 0xFF, 0, 0xFF, 0, 0, 0});        // red, green
  defaultFontAndNoMerge(expected);
  expected.n({0, 0, 0, 0, 0});
  // The picture flag byte is already part of the 296, so just the two texts of 4 bytes and the
  // picture's 70 are added, giving 374.
  EXPECT_EQ(expected.out.size(), 296 + 4 + 4 + 70);
  EXPECT_EQ(templateBytes(pictureCellPage()).toHex(' ').toStdString(),
            expected.out.toHex(' ').toStdString());

  // The reader is given the hand-made bytes, not the writer's output, so an error shared by reader
  // and writer cannot hide here.
  ReportPage read;
  ASSERT_TRUE(readTemplate(expected.out, 0, read).ok());
  const TReportCell *cell = read.CellAt(0, 0);
  EXPECT_EQ(cell->CellText(), QStringLiteral("档案"));
  EXPECT_EQ(cell->CellDispFormt(), QStringLiteral("0.00"));
  ASSERT_TRUE(cell->HasBitmap);
  EXPECT_EQ(cell->CellBitmap.size(), QSize(2, 2));
  // The red pixel is stored in the last row of the data but must come back at the top left, which
  // shows that the bottom-up row order is undone.
  EXPECT_EQ(cell->CellBitmap.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(cell->CellBitmap.pixelColor(1, 1), QColor(255, 255, 255));
}

// The model of a page against the second decoder's fields.
void expectSameFields(const ReportPage &page, const DecodedTemplate &d) {
  const ReportPageSettings &s = page.Settings;
  EXPECT_EQ(d.pageWidth, s.PageWidth);
  EXPECT_EQ(d.pageHeight, s.PageHeight);
  const qint32 px[4] = {s.LeftMargin, s.TopMargin, s.RightMargin, s.BottomMargin};
  const qint32 mm[4] = {s.LeftMarginMm, s.TopMarginMm, s.RightMarginMm, s.BottomMarginMm};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.marginsPx[i], px[i]);
    EXPECT_EQ(d.marginsMm[i], mm[i]);
  }
  EXPECT_EQ(d.reserved1, s.Reserved1);
  EXPECT_EQ(d.reserved2, s.Reserved2);
  EXPECT_EQ(d.reserved3, s.Reserved3);
  const qint32 tail[5] = {s.PaperSize, s.Orientation, s.PaperLength, s.PaperWidth,
                          s.FooterStartLine};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.tail[i], tail[i]);
  ASSERT_EQ(d.lines.size(), page.LineCount());
  // Takes a reference to an array of four, in the order left, top, right, bottom, so the decoder's
  // plain numbers can be compared with the model's rectangles.
  auto rectOf = [](const qint32(&r)[4]) { return ReportRect{r[0], r[1], r[2], r[3]}; };
  for (int l = 0; l < page.LineCount(); ++l) {
    const TReportLine *line = page.Line(l);
    const DecodedLine &dl = d.lines[l];
    EXPECT_EQ(dl.index, line->LineIndex);
    EXPECT_EQ(dl.neededHeight, line->NeededLineHeight);
    EXPECT_EQ(dl.dragHeight, line->DragHeight);
    EXPECT_EQ(dl.top, line->LineTop());
    EXPECT_EQ(rectOf(dl.rect), line->LineRect);
    ASSERT_EQ(dl.cells.size(), line->CellCount());
    for (int c = 0; c < line->CellCount(); ++c) {
      const TReportCell *cell = line->Cell(c);
      const DecodedCell &dc = dl.cells[c];
      SCOPED_TRACE(testing::Message() << "line " << l << " cell " << c);
      EXPECT_EQ(dc.leftMargin, cell->CellLeftMargin);
      EXPECT_EQ(dc.index, cell->CellIndex);
      EXPECT_EQ(dc.left, cell->CellLeft());
      EXPECT_EQ(dc.width, cell->CellWidth());
      EXPECT_EQ(rectOf(dc.cellRect), cell->CellRect);
      EXPECT_EQ(rectOf(dc.textRect), cell->TextRect);
      EXPECT_EQ(dc.minHeight, cell->MinCellHeight);
      EXPECT_EQ(dc.requiredHeight, cell->RequiredCellHeight);
      EXPECT_EQ(dc.mergedTextHeight, cell->MergedTextHeight);
      // The decoder keeps the stored byte and the model a boolean, so the byte is first reduced to
      // zero or not zero.
      EXPECT_EQ(dc.leftLine != 0, cell->LeftLine());
      EXPECT_EQ(dc.topLine != 0, cell->TopLine());
      EXPECT_EQ(dc.rightLine != 0, cell->RightLine());
      EXPECT_EQ(dc.bottomLine != 0, cell->BottomLine());
      EXPECT_EQ(dc.leftWidth, cell->LeftLineWidth());
      EXPECT_EQ(dc.topWidth, cell->TopLineWidth());
      EXPECT_EQ(dc.rightWidth, cell->RightLineWidth());
      EXPECT_EQ(dc.bottomWidth, cell->BottomLineWidth());
      EXPECT_EQ(dc.diagonal, cell->Diagonal);
      EXPECT_EQ(dc.textColor, cell->TextColor());
      EXPECT_EQ(dc.bkColor, cell->BkColor());
      EXPECT_EQ(dc.horzAlign, cell->HorzAlign);
      EXPECT_EQ(dc.vertAlign, cell->VertAlign);
      EXPECT_EQ(qz::gbk::decode(dc.text), cell->CellText());
      EXPECT_EQ(qz::gbk::decode(dc.format), cell->CellDispFormt());
      EXPECT_EQ(dc.hasBitmap != 0, cell->HasBitmap);
      if (cell->HasBitmap) {
        const BmpRead picture = decodeBmp(dc.bitmap.constData(), dc.bitmap.size());
        ASSERT_TRUE(picture.ok);
        // QImage comparison also looks at the pixel format, so the cell's bitmap is converted to
        // the 24-bit format before it is compared.
        EXPECT_EQ(picture.image, cell->CellBitmap.convertToFormat(QImage::Format_RGB888));
      }
      EXPECT_EQ(dc.font, cell->GetLogFont().toBytes());
      const TReportCell *owner = cell->OwnerCell();
      // Merged cells are stored as a pair of line index and cell index, not as pointers. The pair
      // -1, -1 stands for no owner.
      EXPECT_EQ(dc.ownerLine, owner ? owner->OwnerLine()->LineIndex : -1);
      EXPECT_EQ(dc.ownerCell, owner ? owner->CellIndex : -1);
      ASSERT_EQ(dc.slaves.size(), cell->SlaveCount());
      for (int i = 0; i < cell->SlaveCount(); ++i) {
        EXPECT_EQ(dc.slaves[i].first, cell->SlaveCells()[i]->OwnerLine()->LineIndex);
        EXPECT_EQ(dc.slaves[i].second, cell->SlaveCells()[i]->CellIndex);
      }
    }
  }
}

class TemplateRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The measurer has to be in place before the fixture page is built and saved, because the
    // heights that go into the bytes depend on it.
    setCellTextMeasurer(&measurer);
    bytes = templateBytes(mergedFixture());
  }
  // The measurer is a member of the fixture and is destroyed with it, so the global pointer is
  // cleared first.
  void TearDown() override { setCellTextMeasurer(nullptr); }

  FixedMeasurer measurer = fixtureMeasurer();
  QByteArray bytes;
};

TEST_F(TemplateRoundTrip, SaveLoadAndSaveGiveTheSameBytes) {
  ReportPage page;
  // The page is also passed as the control of its lines; the OwnerControl check at the end of this
  // test relies on that.
  const TemplateRead read = readTemplate(bytes, 0, page, &page);
  ASSERT_TRUE(read.ok()) << read.problem.toStdString();
  EXPECT_EQ(read.version, TemplateMark);
  // The end equals the size, so the reader consumed the whole template and left no trailing bytes.
  EXPECT_EQ(read.end, bytes.size());
  EXPECT_EQ(templateBytes(page), bytes);

  // What the fixture holds came through.
  const TReportCell *master = page.CellAt(0, 0);
  EXPECT_EQ(master->CellText(), mergedText());
  EXPECT_EQ(master->SlaveCells(), (QList<TReportCell *>{page.CellAt(1, 0), page.CellAt(2, 0)}));
  EXPECT_EQ(page.CellAt(2, 0)->OwnerCell(), master);
  EXPECT_EQ(master->MergedTextHeight, 80);
  EXPECT_EQ(master->CellRect.Bottom, page.Line(2)->LineRect.Bottom);
  EXPECT_EQ(page.CellAt(0, 1)->CellDispFormt(), QStringLiteral("0.00"));
  EXPECT_TRUE(page.CellAt(0, 2)->HasBitmap);
  const LogFont font = page.CellAt(1, 1)->GetLogFont();
  EXPECT_EQ(font.FaceName(), QStringLiteral("黑体"));
  EXPECT_EQ(font.lfCharSet, 134);
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(font.lfItalic, 1);
  // Byte 30 lies in the padding behind the name. It survives only if the field of 32 bytes is
  // carried whole; copying the name as a string would lose it and change the saved bytes.
  EXPECT_EQ(font.lfFaceName[30], 'x') << "the face name's padding is carried";
  EXPECT_EQ(page.CellAt(1, 2)->Diagonal, 0x101u);
  EXPECT_EQ(page.CellAt(1, 2)->TextColor(), 0x0000FFu);
  EXPECT_EQ(page.CellAt(1, 2)->BkColor(), 0x00FFFFu);
  EXPECT_EQ(page.Line(3)->DragHeight, 40);
  EXPECT_EQ(page.Line(3)->GetLineHeight(), 40);
  EXPECT_EQ(page.Settings.PaperSize, 256);
  EXPECT_EQ(page.Settings.FooterStartLine, 7);
  for (const auto &line : page.Lines) EXPECT_EQ(line->OwnerControl, &page);

  // A second decoder, written from the tables, agrees field by field.
  expectSameFields(page, decodeTemplate(bytes));
}

TEST_F(TemplateRoundTrip, UnmergedCellsKeepTheirStoredHeights) {
  // The stored bytes were made with the fixture's measurer. Reading them under another line height
  // makes any cell that is measured again stand out.
  FixedMeasurer other;
  other.lineHeight = 32;
  setCellTextMeasurer(&other);
  ReportPage page;
  ASSERT_TRUE(readTemplate(bytes, 0, page).ok());
  const DecodedTemplate stored = decodeTemplate(bytes);
  for (int l = 0; l < page.LineCount(); ++l)
    for (int c = 0; c < page.Line(l)->CellCount(); ++c) {
      const TReportCell *cell = page.CellAt(l, c);
      // Owners and slaves are left out because a merged block is measured again on reading.
      if (cell->OwnerCell() || cell->SlaveCount() > 0) continue;
      EXPECT_EQ(cell->RequiredCellHeight, stored.lines[l].cells[c].requiredHeight) << l << "," << c;
    }
  // The new measurer gives 32 for the text plus 4, so 36 replaces the stored 80.
  EXPECT_EQ(page.CellAt(0, 0)->MergedTextHeight, 32 + 4) << "a master is measured again";
  // Without a control the first cells keep their stored lefts.
  EXPECT_EQ(page.CellAt(0, 0)->CellLeft(), 77);
}

TEST_F(TemplateRoundTrip, OlderVersionsAreSavedInTheNewest) {
  const QByteArray newest = templateBytes(mergedFixture(false));
  const DecodedTemplate decoded = decodeTemplate(newest);
  qsizetype cells = 0;
  for (const DecodedLine &line : decoded.lines) cells += line.cells.size();
  struct Case {
    quint16 mark;
    qsizetype largerByACell;
  };
  // A cell in an 0xAA55 file is 5 bytes shorter than in the newest format, in an 0xAA56 file 1
  // byte shorter. Ten cells, for example, would grow by 50 and 10 bytes when saved again.
  for (const Case &c : {Case{0xAA55, 5}, Case{0xAA56, 1}}) {
    const QByteArray old = encodeTemplate(decoded, c.mark);
    ReportPage page;
    const TemplateRead read = readTemplate(old, 0, page);
    ASSERT_TRUE(read.ok()) << std::hex << c.mark << " " << read.problem.toStdString();
    EXPECT_EQ(read.version, c.mark);
    const QByteArray saved = templateBytes(page);
    // Equal bytes mean that the reader gives the fields an older version lacks the same values
    // that the newest template holds.
    EXPECT_EQ(saved, newest) << std::hex << c.mark;
    EXPECT_EQ(saved.size(), old.size() + c.largerByACell * cells) << std::hex << c.mark;
  }
}

TEST_F(TemplateRoundTrip, OtherMarksAreRefusedWithTheContentUnchanged) {
  ReportPage page;
  ASSERT_TRUE(readTemplate(bytes, 0, page).ok());
  // The bytes stand in file order, low byte first: "54aa" is 0xAA54, just below the oldest
  // accepted mark, and "58aa" is 0xAA58, just above the newest. "57ab" has the right low byte and
  // a wrong high byte.
  for (const char *mark : {"0000", "54aa", "58aa", "57ab"}) {
    QByteArray other = bytes;
    other.replace(0, 2, QByteArray::fromHex(mark));
    const TemplateRead read = readTemplate(other, 0, page);
    EXPECT_EQ(read.status, TemplateStatus::UnknownVersion) << mark;
    EXPECT_EQ(templateBytes(page), bytes) << mark;
  }
  // With no bytes there is no mark to judge, so the status is Malformed and not UnknownVersion.
  EXPECT_EQ(readTemplate(QByteArray(), 0, page).status, TemplateStatus::Malformed);
  EXPECT_EQ(templateBytes(page), bytes);
}

TEST_F(TemplateRoundTrip, ReadsAtAPositionAndLeavesWhatFollows) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  buffer.write("prefix....");
  // The prefix is exactly 10 bytes long. The write after this one names no position, so it depends
  // on the device being left at the template's end.
  writeTemplate(buffer, 10, mergedFixture());
  buffer.write("and something after");
  ReportPage page;
  const TemplateRead read = readTemplate(buffer, 10, page);
  ASSERT_TRUE(read.ok());
  // The end is a position in the device, counted from its start, and not the length of the
  // template.
  EXPECT_EQ(read.end, 10 + bytes.size());
  EXPECT_EQ(templateBytes(page), bytes);
}

// ---------------------------------------------------------------------------------------------
// Texts.

TEST(TemplateTexts, GbkForGbkAndGb18030ForTheRest) {
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  ReportPage page = oneCellPage();
  const QString text = QString::fromUtf8("档案 € 😀 \u20AC\u4DB5 end");
  page.CellAt(0, 0)->SetCellText(text);
  page.CellAt(0, 0)->SetCellDispFormt(QString::fromUtf8("大写金额"));
  const QByteArray bytes = templateBytes(page);
  const DecodedTemplate decoded = decodeTemplate(bytes);
  EXPECT_TRUE(decoded.lines[0].cells[0].text.startsWith(QByteArray::fromHex("b5b5b0b820")));
  // A question mark would be the sign of a character replaced because the encoding could not hold
  // it.
  EXPECT_FALSE(decoded.lines[0].cells[0].text.contains('?'));
  EXPECT_EQ(decoded.lines[0].cells[0].format, qz::gbk::encode(QString::fromUtf8("大写金额")));
  ReportPage read;
  ASSERT_TRUE(readTemplate(bytes, 0, read).ok());
  EXPECT_EQ(read.CellAt(0, 0)->CellText(), text) << "a character outside GBK comes back";
  EXPECT_EQ(read.CellAt(0, 0)->CellDispFormt(), QString::fromUtf8("大写金额"));
}

TEST(TemplateTexts, AtMost3000BytesAreWrittenCutOnAWholeCharacter) {
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  struct Case {
    QString text;
    qsizetype written;
  };
  // 1500 characters of two bytes fill the limit of 3000 exactly. With an "a" in front, 1499 of
  // them still fit, 1 + 2998 = 2999, and the next would reach 3001.
  const QString chinese(1500, QChar(0x6863));  // 档: two bytes
  const Case cases[] = {
      {chinese, 3000},
      {chinese + "a", 3000},                                // 3001 bytes: the last character goes
      {"a" + chinese, 2999},                                // never half a character
      {QString(3001, 'x'), 3000},                           // 3001 bytes of one-byte characters
      {QString(2999, 'x') + QString::fromUtf8("😀"), 2999},  // four bytes do not fit
  };
  for (const Case &c : cases) {
    ReportPage page = oneCellPage();
    page.CellAt(0, 0)->SetCellText(c.text);
    page.CellAt(0, 0)->SetCellDispFormt(c.text);
    const QByteArray bytes = templateBytes(page);
    const DecodedCell cell = decodeTemplate(bytes).lines[0].cells[0];
    EXPECT_EQ(cell.text.size(), c.written);
    EXPECT_EQ(cell.format.size(), c.written);
    ReportPage read;
    ASSERT_TRUE(readTemplate(bytes, 0, read).ok());
    EXPECT_TRUE(c.text.startsWith(read.CellAt(0, 0)->CellText()));
    // The prefix check alone would accept an empty text. Encoding what was read must give the
    // written size again, so nothing more was lost.
    EXPECT_EQ(qz::gbk::encodeGb18030(read.CellAt(0, 0)->CellText()).size(), c.written);
  }
}

TEST(TemplateTexts, APictureFlagWithoutAPictureWritesNone) {
  FixedMeasurer measurer;
  MeasurerScope scope(measurer);
  ReportPage page = oneCellPage();
  // The flag and the bitmap are set separately, so they can disagree. The writer must go by the
  // bitmap, or the file would announce a picture that does not follow.
  page.CellAt(0, 0)->HasBitmap = true;  // but the bitmap is empty
  const QByteArray bytes = templateBytes(page);
  EXPECT_EQ(decodeTemplate(bytes).lines[0].cells[0].hasBitmap, 0);
  EXPECT_EQ(bytes.size(), 296);
  ReportPage read;
  ASSERT_TRUE(readTemplate(bytes, 0, read).ok());
  EXPECT_FALSE(read.CellAt(0, 0)->HasBitmap);
  // The font comes after the picture in a cell, so a correct font shows that the reader did not
  // lose its place at the flag.
  EXPECT_EQ(read.CellAt(0, 0)->GetLogFont(), LogFont::defaultCellFont());
}

// ---------------------------------------------------------------------------------------------
// Files and devices.

// Fails after `room` bytes, as a full disk does.
class FailingDevice : public QIODevice {
 public:
  explicit FailingDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }
  qint64 readData(char *, qint64) override { return -1; }
  // The write that crosses the limit is taken in part and returns a short count; later ones return
  // -1. A writer must therefore compare the count with what it asked for, not just look for a
  // negative result.
  qint64 writeData(const char *, qint64 n) override {
    if (room_ <= 0) return -1;
    const qint64 written = qMin(n, room_);
    room_ -= written;
    return written;
  }

 private:
  qint64 room_;
};

TEST(TemplateFiles, SaveAndLoadThroughFiles) {
  FixedMeasurer measurer = fixtureMeasurer();
  MeasurerScope scope(measurer);
  QTemporaryDir dir;
  const QString file = dir.filePath("BX0000000001");
  saveTemplateFile(file, oneCellPage());
  saveTemplateFile(file, mergedFixture());  // replaces the file
  ReportPage page;
  ASSERT_TRUE(loadTemplateFile(file, page).ok());
  EXPECT_EQ(templateBytes(page), templateBytes(mergedFixture()));
  QFile stored(file);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.readAll(), templateBytes(mergedFixture()));

  // A file that cannot be opened raises an exception, while bad content is reported through the
  // returned status. Callers have to handle both.
  EXPECT_THROW(loadTemplateFile(dir.filePath("missing"), page), EFOpenError);
  EXPECT_EQ(page.LineCount(), 4) << "the content stays";
  EXPECT_THROW(saveTemplateFile(dir.filePath("no/such/folder/file"), page), EFCreateError);
  // Even a page of one cell needs 296 bytes, so 100 cannot hold this page of four lines.
  FailingDevice full(100);
  EXPECT_THROW(writeTemplate(full, 0, page), EWriteError);
}

// The fuzzer's seeds are these fixtures: set QZ_WRITE_TEMPLATE_CORPUS to write them afresh.
TEST(TemplateFiles, TheFuzzerSeedsAreTheFixtures) {
  FixedMeasurer measurer = fixtureMeasurer();
  MeasurerScope scope(measurer);
  // Both older seeds are derived from this newest template by decoding it and encoding it again
  // under the old mark.
  const QByteArray merged = templateBytes(mergedFixture(false));
  const QList<QPair<QString, QByteArray>> seeds = {
      {"one_cell", templateBytes(oneCellPage())},
      {"picture_cell", templateBytes(pictureCellPage())},
      {"merged_block", templateBytes(mergedFixture())},
      {"version_aa55", encodeTemplate(decodeTemplate(merged), 0xAA55)},
      {"version_aa56", encodeTemplate(decodeTemplate(merged), 0xAA56)},
  };
  const QDir corpus(QStringLiteral(QZ_SOURCE_DIR "/tests/fuzz/corpus/template_reader"));
  // With the variable set, the seeds are written and not compared, so a run in that mode proves
  // nothing about them. After a deliberate change to the format or the fixtures, run once with it
  // and once without.
  const bool write = qEnvironmentVariableIsSet("QZ_WRITE_TEMPLATE_CORPUS");
  if (write) QDir().mkpath(corpus.path());
  for (const auto &[name, bytes] : seeds) {
    QFile file(corpus.filePath(name));
    if (write) {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
      continue;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    // Compares the stored seeds byte for byte, so a change in the writer's output fails here until
    // they are written afresh.
    EXPECT_EQ(file.readAll(), bytes) << name.toStdString();
  }
}

}  // namespace
