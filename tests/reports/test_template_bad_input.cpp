// Damaged templates: every prefix of the fixture; each length, count and reference set to -1,
// 0x7FFFFFFF, 3001 and the stream's length + 1; references that break a merge; pictures of
// every header and pixel kind. Each is refused with the page unchanged, or accepted in range,
// consistent and saving to the same bytes. The build runs this table a second time under
// AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <QList>
#include <bit>
#include <functional>
#include <limits>

#include "reports/ReportBitmap.h"
#include "reports/ReportTemplate.h"
#include "tests/reports/TemplateCodec.h"
#include "tests/reports/TemplateFixtures.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;

// Writes the lowest byte first, whatever the byte order of the machine: 3001, or 0x0BB9, becomes
// B9 0B 00 00. The caller must make sure that four bytes exist at the offset.
void put32(QByteArray &bytes, qint64 at, qint32 value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((quint32(value) >> (8 * i)) & 0xFF);
}

class BadTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the fixture page is built and measured. The pointer is global and the measurer a
    // member, so TearDown must clear it before the measurer is destroyed.
    setCellTextMeasurer(&measurer);
    fixture = templateBytes(mergedFixture());
    decoded = decodeTemplate(fixture);
  }
  void TearDown() override { setCellTextMeasurer(nullptr); }

  // Reads `input` over a page that holds a template already. A refusal must leave it as it
  // was; an acceptance must give a consistent page. Answers whether it was accepted.
  bool read(const QByteArray &input, const std::string &what, ReportPage &page) {
    page = oneCellPage();
    const QByteArray before = templateBytes(page);
    const TemplateRead result = readTemplate(input, 0, page, &page);
    if (!result.ok()) {
      EXPECT_NE(result.status, TemplateStatus::Ok) << what;
      EXPECT_FALSE(result.problem.isEmpty()) << what;
      // Comparing the saved bytes also catches a page that was partly filled before the refusal.
      EXPECT_EQ(templateBytes(page), before) << what << ": the page changed";
      return false;
    }
    // Acceptance alone is not enough: masters and slaves must agree with each other, and the
    // reader must not claim to have used more bytes than it was given.
    EXPECT_TRUE(mergeProblem(page).isEmpty()) << what << ": " << mergeProblem(page).toStdString();
    EXPECT_LE(result.end, input.size()) << what;
    return true;
  }
  // Refused, or accepted and saving to exactly the bytes read.
  void expectRefusedOrFaithful(const QByteArray &input, const std::string &what) {
    // For damage that may happen to leave a valid template. Whatever is accepted must not be
    // repaired in silence.
    ReportPage page;
    if (!read(input, what, page)) return;
    // Read a second time only to learn where the template ends, which read() does not hand out;
    // bytes behind that point are not part of the comparison.
    const TemplateRead again = readTemplate(input, 0, page);
    EXPECT_EQ(templateBytes(page), input.left(again.end)) << what;
  }
  void expectRefused(const QByteArray &input, const std::string &what) {
    ReportPage page;
    EXPECT_FALSE(read(input, what, page)) << what << " was accepted";
  }
  // Accepted; what it saves reads back and saves the same again.
  ReportPage expectAccepted(const QByteArray &input, const std::string &what) {
    // Weaker than expectRefusedOrFaithful: the saved bytes may differ from the input, as they do
    // when stale line numbers are put right, but saving must be stable from then on. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    ReportPage page;
    EXPECT_TRUE(read(input, what, page)) << what << " was refused";
    const QByteArray saved = templateBytes(page);
    ReportPage again;
    EXPECT_TRUE(readTemplate(saved, 0, again).ok()) << what;
    EXPECT_EQ(templateBytes(again), saved) << what;
    return page;
  }

  FixedMeasurer measurer = fixtureMeasurer();
  QByteArray fixture;
  // Holds the fields of the fixture along with their byte offsets. The offsets fit the bytes in
  // fixture only; a template encoded again with longer texts has its fields elsewhere.
  DecodedTemplate decoded;
};

TEST_F(BadTemplates, EveryPrefixIsRefused) {
  // Starts at 0, the empty input, and stops one byte short of the whole. The full fixture is
  // accepted below, so the refusals are due to the missing bytes alone.
  for (qsizetype n = 0; n < fixture.size(); ++n)
    expectRefused(fixture.left(n), "prefix of " + std::to_string(n) + " bytes");
  expectRefusedOrFaithful(fixture, "the whole fixture");
  expectAccepted(fixture, "the whole fixture");
}

TEST_F(BadTemplates, EachLengthCountAndReferenceOutOfRange) {
  // Pairs a byte offset with a name for the failure message; every entry is a 32-bit number in the
  // fixture.
  QList<QPair<qint64, std::string>> fields = {{decoded.lineCountAt, "line count"}};
  for (int l = 0; l < decoded.lines.size(); ++l) {
    fields << qMakePair(decoded.cellCountAt[l], "cell count of line " + std::to_string(l));
    for (int c = 0; c < decoded.lines[l].cells.size(); ++c) {
      const DecodedCell &cell = decoded.lines[l].cells[c];
      const std::string at = " of cell " + std::to_string(l) + "," + std::to_string(c);
      // A reference is two 32-bit numbers, the line and then the cell, which is why the cell is
      // found 4 bytes behind the line.
      fields << qMakePair(cell.textLengthAt, "text length" + at)
             << qMakePair(cell.formatLengthAt, "format length" + at)
             << qMakePair(cell.ownerAt, "owner line" + at)
             << qMakePair(cell.ownerAt + 4, "owner cell" + at)
             << qMakePair(cell.slaveCountAt, "slave count" + at);
      for (qint64 slave : cell.slaveAt)
        fields << qMakePair(slave, "slave line" + at) << qMakePair(slave + 4, "slave cell" + at);
      if (cell.hasBitmap) {
        // Offsets within a BMP: 14 bytes of file header, then the info header with its size at 14,
        // width at 18, height at 22, image size at 34 and colours used at 46.
        const qint64 bmp = cell.bitmapAt;
        fields << qMakePair(bmp + 14, "picture header size" + at)
               << qMakePair(bmp + 18, "picture width" + at)
               << qMakePair(bmp + 22, "picture height" + at)
               << qMakePair(bmp + 34, "picture image size" + at)
               << qMakePair(bmp + 46, "picture colour count" + at);
      }
    }
  }
  // 3001 is one above the text limit of 3000, and the stream's length plus one can never be
  // satisfied by the bytes present. The smallest integer has no positive counterpart, so code that
  // negates it overflows.
  const qint32 values[] = {-1, 0x7FFFFFFF, 3001, qint32(fixture.size() + 1),
                           std::numeric_limits<qint32>::min()};
  for (const auto &[offset, name] : fields)
    for (qint32 value : values) {
      // A fresh copy each time, so exactly one field is wrong. Some values are harmless where they
      // land: -1 is how a cell without an owner is stored, so the result may also be acceptance.
      QByteArray damaged = fixture;
      put32(damaged, offset, value);
      expectRefusedOrFaithful(damaged, name + " = " + std::to_string(value));
    }
}

// Edits of the fixture's fields, encoded again.
struct Edit {
  const char *what;
  std::function<void(DecodedTemplate &)> change;
};

TEST_F(BadTemplates, BrokenMergesAndLimitsAreRefused) {
  auto cell = [](DecodedTemplate &t, int l, int c) -> DecodedCell & { return t.lines[l].cells[c]; };
  using Refs = QList<QPair<qint32, qint32>>;
  // In the fixture cell 0,0 is the master of 1,0 and 2,0, and the lines run from 0 to 3. Unless a
  // case is about disagreement, an edit changes both the master's list and the slave's owner, so
  // that only the rule it names is broken.
  const Edit edits[] = {
      {"a text above 3000 bytes",
       [&](DecodedTemplate &t) { cell(t, 3, 2).text = QByteArray(3001, 'x'); }},
      {"a display format above 3000 bytes",
       [&](DecodedTemplate &t) { cell(t, 3, 2).format = QByteArray(3001, 'x'); }},
      {"an owner out of range", [&](DecodedTemplate &t) { cell(t, 2, 0).ownerLine = 9; }},
      {"an owner cell out of range", [&](DecodedTemplate &t) { cell(t, 2, 0).ownerCell = 3; }},
      {"a slave out of range",
       [&](DecodedTemplate &t) {
         cell(t, 0, 0).slaves[1] = {4, 0};
       }},
      {"a negative slave reference",
       [&](DecodedTemplate &t) {
         // The pair -1, -1 means no owner when it stands in a cell's owner fields; in a list of
         // slaves it is not allowed.
         cell(t, 0, 0).slaves[1] = {-1, -1};
       }},
      {"a cell that is its own master",
       [&](DecodedTemplate &t) {
         cell(t, 3, 0).ownerLine = 3;
         cell(t, 3, 0).ownerCell = 0;
       }},
      {"a master listing itself",
       [&](DecodedTemplate &t) {
         cell(t, 0, 0).slaves.append({0, 0});
       }},
      {"a slave above its master",
       [&](DecodedTemplate &t) {
         cell(t, 3, 1).slaves = Refs{{1, 1}};
         cell(t, 1, 1).ownerLine = 3;
         cell(t, 1, 1).ownerCell = 1;
       }},
      {"a slave in its master's line",
       [&](DecodedTemplate &t) {
         cell(t, 0, 1).slaves = Refs{{0, 2}};
         cell(t, 0, 2).ownerLine = 0;
         cell(t, 0, 2).ownerCell = 1;
       }},
      {"two slaves in one line",
       [&](DecodedTemplate &t) {
         cell(t, 0, 1).slaves = Refs{{1, 1}, {1, 2}};
         for (int c : {1, 2}) {
           cell(t, 1, c).ownerLine = 0;
           cell(t, 1, c).ownerCell = 1;
         }
       }},
      {"a slave listed twice",
       [&](DecodedTemplate &t) {
         cell(t, 0, 0).slaves.append({1, 0});
       }},
      {"a cycle",
       [&](DecodedTemplate &t) {
         // Cells 0,1 and 1,1 each own and list the other, so following owners upwards would not
         // end.
         cell(t, 0, 1).slaves = Refs{{1, 1}};
         cell(t, 0, 1).ownerLine = 1;
         cell(t, 0, 1).ownerCell = 1;
         cell(t, 1, 1).slaves = Refs{{0, 1}};
         cell(t, 1, 1).ownerLine = 0;
         cell(t, 1, 1).ownerCell = 1;
       }},
      {"a chain of masters",
       [&](DecodedTemplate &t) {
         // Cell 2,0 is already a slave of 0,0 and becomes the master of 3,0 as well; a merge has
         // only one level.
         cell(t, 2, 0).slaves = Refs{{3, 0}};
         cell(t, 3, 0).ownerLine = 2;
         cell(t, 3, 0).ownerCell = 0;
       }},
      {"a listed slave without an owner",
       [&](DecodedTemplate &t) {
         // Cell 0,0 still lists 2,0, which now denies having an owner.
         cell(t, 2, 0).ownerLine = -1;
         cell(t, 2, 0).ownerCell = -1;
       }},
      {"a slave listed by another master",
       [&](DecodedTemplate &t) {
         cell(t, 2, 0).ownerLine = 0;
         cell(t, 2, 0).ownerCell = 1;
       }},
      {"an owner that does not list the cell",
       [&](DecodedTemplate &t) {
         // The reverse case: 3,0 names 0,0 as its owner, whose list holds only 1,0 and 2,0.
         cell(t, 3, 0).ownerLine = 0;
         cell(t, 3, 0).ownerCell = 0;
       }},
      {"a drag height of INT_MIN",
       [&](DecodedTemplate &t) { t.lines[3].dragHeight = std::numeric_limits<qint32>::min(); }},
      {"a needed height of INT_MIN",
       [&](DecodedTemplate &t) {
         cell(t, 1, 1).requiredHeight = std::numeric_limits<qint32>::min();
       }},
      {"a width beyond any page", [&](DecodedTemplate &t) { cell(t, 1, 1).width = 0x7FFFFFFF; }},
      {"a picture flag without a picture",
       [&](DecodedTemplate &t) { cell(t, 1, 1).hasBitmap = 1; }},
  };
  for (const Edit &edit : edits) {
    // Each edit works on its own copy of the decoded fixture, so edits do not add up.
    DecodedTemplate t = decoded;
    edit.change(t);
    expectRefused(encodeTemplate(t, 0xAA57), edit.what);
  }
}

TEST_F(BadTemplates, ReferencesToLinesFurtherDownResolve) {
  // A slave reference to a line below the cell that holds it, and the owner before its master
  // has been read: both by position once every cell exists.
  DecodedTemplate t = decoded;
  ReportPage page = expectAccepted(encodeTemplate(t, 0xAA57), "the fixture again");
  EXPECT_EQ(page.CellAt(0, 0)->SlaveCells(),
            (QList<TReportCell *>{page.CellAt(1, 0), page.CellAt(2, 0)}));
  // Stale numbers in the records do not matter: references count positions.
  for (DecodedLine &line : t.lines) line.index += 10;
  page = expectAccepted(encodeTemplate(t, 0xAA57), "stale line numbers");
  // The index is taken from the position in the template, not from the stored number, which is now
  // ten higher.
  EXPECT_EQ(page.Line(1)->LineIndex, 1);
  EXPECT_EQ(page.CellAt(2, 0)->OwnerCell(), page.CellAt(0, 0));
}

// A 2 x 2 picture (red, green / blue, white from the top) in the given header and pixel kind.
struct Bmp {
  quint32 infoSize = 40;
  quint16 bits = 24;
  quint32 compression = 0;
  quint32 masks[3] = {0, 0, 0};
  bool topDown = false;
  quint32 coloursUsed = 0;  // 0: every colour of the bit count
  qint32 width = 2, height = 2;
  qint64 sizeImage = -1;     // -1: the rows' size; 0 is written as 0
  bool headersOnly = false;  // then 16 bytes, whatever the headers say follows
};

QByteArray bmpOf(const Bmp &b) {
  const QRgb colours[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)},
                              {qRgb(0, 0, 255), qRgb(255, 255, 255)}};
  TemplateEncoder info;
  info.u32(b.infoSize);
  info.i32(b.width);
  // A negative height is how a BMP says that its rows are stored from the top.
  info.i32(b.topDown ? -b.height : b.height);
  info.u16(1);
  info.u16(b.bits);
  info.u32(b.compression);
  // Rows are padded to a multiple of four bytes: two pixels of 24 bits are 48 bits, which take 8
  // bytes, so the default picture has 16 bytes of pixels. The 64-bit arithmetic keeps the extreme
  // sizes from overflowing here.
  const qint64 row = (qint64(b.width) * b.bits + 31) / 32 * 4;
  const qint64 rows = row * qAbs(qint64(b.height));
  info.u32(quint32(b.sizeImage < 0 ? rows : b.sizeImage));
  info.i32(0);
  info.i32(0);
  info.u32(b.coloursUsed);
  info.u32(0);
  while (info.out.size() < qsizetype(b.infoSize) && b.infoSize < 4096) info.u8(0);
  if (b.compression == 3)
    for (quint32 m : b.masks) info.u32(m);
  // Palette: black, white, red, green, blue (as many as the table holds).
  const QRgb palette[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0),
                          qRgb(0, 0, 255)};
  // Up to 8 bits a missing colour count means a full table, such as 16 entries for 4 bits; above 8
  // bits there is no table unless a count is given.
  const qint64 entries = b.coloursUsed ? b.coloursUsed : (b.bits <= 8 ? 1 << b.bits : 0);
  for (qint64 i = 0; i < entries && !b.headersOnly; ++i) {
    const QRgb c = i < 5 ? palette[i] : qRgb(7, 7, 7);
    // A palette entry is stored as blue, green, red and a zero byte.
    info.u8(quint8(qBlue(c)));
    info.u8(quint8(qGreen(c)));
    info.u8(quint8(qRed(c)));
    info.u8(0);
  }
  auto indexOf = [&](QRgb c) {
    for (int i = 0; i < 5; ++i)
      if (palette[i] == c) return i;
    return 0;
  };
  QByteArray pixels;
  if (b.headersOnly) pixels = QByteArray(16, '\0');
  for (qint64 r = 0; !b.headersOnly && r < qAbs(qint64(b.height)); ++r) {
    // Stored from the bottom, the first row written is the lowest one: for a height of 2, r = 0
    // gives y = 1.
    const int y = int(b.topDown ? r : qAbs(b.height) - 1 - r);
    QByteArray line(qsizetype(row), '\0');
    for (int x = 0; x < b.width; ++x) {
      const QRgb c = colours[y % 2][x % 2];
      if (b.bits <= 8) {
        // One bit holds only black and white: red and blue become black, green white.
        int index = indexOf(c);
        if (b.bits == 1) index = (c == qRgb(255, 255, 255) || c == qRgb(0, 255, 0)) ? 1 : 0;
        // Pixels fill a byte from its high end: at 4 bits, x = 0 is shifted left by 4 and x = 1 by
        // 0, so both share one byte.
        const int bit = x * b.bits;
        line[bit / 8] = char(quint8(line[bit / 8]) | index << (8 - b.bits - bit % 8));
      } else if (b.bits == 24) {
        line[3 * x] = char(qBlue(c));
        line[3 * x + 1] = char(qGreen(c));
        line[3 * x + 2] = char(qRed(c));
      } else {
        quint32 m[3] = {b.masks[0], b.masks[1], b.masks[2]};
        // Without explicit masks the standard layouts apply: 0x7C00, 0x03E0 and 0x001F for 16
        // bits, and 0xFF0000, 0xFF00 and 0xFF for 32 bits.
        if (b.compression == 0)
          for (int i = 0; i < 3; ++i)
            m[i] = b.bits == 16 ? quint32(0x7C00 >> (5 * i)) : quint32(0xFF0000 >> (8 * i));
        quint32 pixel = 0;
        const int channel[3] = {qRed(c), qGreen(c), qBlue(c)};
        for (int i = 0; i < 3; ++i) {
          // The channel is scaled to the width of its mask: for 0x07E0 the shift is 5 and the top
          // value 63, so 255 becomes 63 and lands as 0x07E0. The test colours use only 0 and 255,
          // which lose nothing in this.
          const int shift = std::countr_zero(m[i]);
          const quint32 top = m[i] >> shift;
          pixel |= (quint32(channel[i]) * top / 255) << shift;
        }
        for (int i = 0; i < b.bits / 8; ++i)
          line[b.bits / 8 * x + i] = char((pixel >> (8 * i)) & 0xFF);
      }
    }
    pixels += line;
  }
  // An image size above the rows needs bytes to match: 40 announced for 16 bytes of rows adds 24
  // zero bytes.
  if (!b.headersOnly && b.sizeImage > rows)
    pixels += QByteArray(qsizetype(b.sizeImage - rows), '\0');
  TemplateEncoder file;
  file.u16(0x4D42);
  file.u32(quint32(14 + info.out.size() + pixels.size()));
  file.u32(0);
  // The pixels start behind the file header, the info header and any masks and palette, all of
  // which are in info by now.
  file.u32(quint32(14 + info.out.size()));
  return file.out + info.out + pixels;
}

TEST_F(BadTemplates, PicturesOfEveryKindTheLengthRuleHoldsFor) {
  struct Kind {
    const char *what;
    Bmp bmp;
    bool exactColours;  // false for one bit: only black and white
  };
  Bmp b;
  auto with = [](std::function<void(Bmp &)> f) {
    Bmp bmp;
    f(bmp);
    return bmp;
  };
  const Kind kinds[] = {
      {"1 bit", with([](Bmp &m) { m.bits = 1; }), false},
      {"4 bits", with([](Bmp &m) { m.bits = 4; }), true},
      {"8 bits, 5 colours used", with([](Bmp &m) {
         m.bits = 8;
         m.coloursUsed = 5;
       }),
       true},
      {"16 bits", with([](Bmp &m) { m.bits = 16; }), true},
      {"16 bits in fields of 5, 6, 5", with([](Bmp &m) {
         m.bits = 16;
         m.compression = 3;
         m.masks[0] = 0xF800;
         m.masks[1] = 0x07E0;
         m.masks[2] = 0x001F;
       }),
       true},
      {"24 bits", b, true},
      {"24 bits from the top", with([](Bmp &m) { m.topDown = true; }), true},
      {"24 bits without an image size", with([](Bmp &m) { m.sizeImage = 0; }), true},
      {"24 bits, image size above the rows", with([](Bmp &m) { m.sizeImage = 40; }), true},
      {"32 bits", with([](Bmp &m) { m.bits = 32; }), true},
      {"32 bits in fields, red lowest", with([](Bmp &m) {
         m.bits = 32;
         m.compression = 3;
         m.masks[0] = 0x000000FF;
         m.masks[1] = 0x0000FF00;
         m.masks[2] = 0x00FF0000;
       }),
       true},
  };
  for (const Kind &kind : kinds) {
    DecodedTemplate t = decoded;
    // In the fixture this cell holds the picture, so only the picture's bytes are replaced and the
    // records around it stay valid.
    t.lines[0].cells[2].bitmap = bmpOf(kind.bmp);
    const ReportPage page = expectAccepted(encodeTemplate(t, 0xAA57), kind.what);
    const TReportCell *cell = page.CellAt(0, 2);
    if (!cell || !cell->HasBitmap) continue;
    const QImage &image = cell->CellBitmap;
    ASSERT_EQ(image.size(), QSize(2, 2)) << kind.what;
    if (kind.exactColours) {
      EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0)) << kind.what;
      EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0)) << kind.what;
      EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255)) << kind.what;
      EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255)) << kind.what;
    } else {
      // With one bit, red at 0,0 has become black, while white at 1,1 is kept.
      EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << kind.what;
      EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255)) << kind.what;
    }
    // The text and font after the picture were read from their own bytes.
    EXPECT_EQ(cell->GetLogFont(), LogFont::defaultCellFont()) << kind.what;
    // The merge spans cells stored behind the picture, so it resolves only if the reader stepped
    // over exactly the picture's length.
    EXPECT_EQ(page.CellAt(1, 0)->OwnerCell(), page.CellAt(0, 0)) << kind.what;
  }
}

TEST_F(BadTemplates, PicturesTheLengthRuleDoesNotHoldForAreRefused) {
  auto with = [](std::function<void(Bmp &)> f) {
    Bmp bmp;
    f(bmp);
    return bmp;
  };
  const QPair<const char *, Bmp> kinds[] = {
      {"a core header of 12 bytes", with([](Bmp &m) { m.infoSize = 12; })},
      {"a header of 108 bytes", with([](Bmp &m) { m.infoSize = 108; })},
      {"a header of 124 bytes", with([](Bmp &m) { m.infoSize = 124; })},
      {"run-length pixels", with([](Bmp &m) {
         m.bits = 8;
         m.compression = 1;
       })},
      {"2 bits", with([](Bmp &m) { m.bits = 2; })},
      {"bit fields on 8 bits", with([](Bmp &m) {
         m.bits = 8;
         m.compression = 3;
       })},
      {"more colours than bytes", with([](Bmp &m) {
         m.bits = 8;
         // A table of this many colours would take 1 GiB at four bytes each. With headersOnly the
         // headers claim it while just 16 bytes follow, so the test never builds it.
         m.coloursUsed = 0x10000000;
         m.headersOnly = true;
       })},
      {"an image size beyond the bytes", with([](Bmp &m) {
         m.sizeImage = 0x7FFFFFFF;
         m.headersOnly = true;
       })},
      {"an image size below its rows", with([](Bmp &m) { m.sizeImage = 8; })},
      {"a height of INT_MIN", with([](Bmp &m) {
         // The height cannot be negated in 32 bits. Its rows would take 8 × 2^31 bytes, which cut
         // to 32 bits is 0, so the header also looks as if it gave no image size.
         m.height = std::numeric_limits<qint32>::min();
         m.headersOnly = true;
       })},
      {"no pixels", with([](Bmp &m) { m.width = 0; })},
      {"a huge picture in a few bytes", with([](Bmp &m) {
         // A row takes 90,000 bytes, so the rows need 2,700,000,000, more than a signed 32-bit
         // number holds, while the header announces 16.
         m.width = 30000;
         m.height = 30000;
         m.sizeImage = 16;
         m.headersOnly = true;
       })},
  };
  for (const auto &[what, bmp] : kinds) {
    DecodedTemplate t = decoded;
    t.lines[0].cells[2].bitmap = bmpOf(bmp);
    expectRefused(encodeTemplate(t, 0xAA57), what);
  }
  // Not a picture at all.
  DecodedTemplate t = decoded;
  // Spoils the first letter of the BM signature; the cell still announces a picture.
  t.lines[0].cells[2].bitmap[0] = 'X';
  expectRefused(encodeTemplate(t, 0xAA57), "no picture where one is announced");
}

}  // namespace
