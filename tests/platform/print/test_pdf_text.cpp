// Printed PDF files read back as the characters printed: pdftotext finds the ideographs that
// the CJK faces draw with a radical's glyph (用, 户, 日, 一, 门 ...) as those ideographs, on
// pages of placed texts and on pages a list paints itself, in the Song face, its bold and a
// Latin face whose Chinese falls back to another CJK face; pdffonts finds the faces embedded.
// The mending leaves files of other forms as they are; a damaged file does not pass.
#include <QFile>
#include <QPainter>
#include <QRegularExpression>

#include "platform/print/PdfTextMap.h"
#include "platform/print/QRPrinter.h"
#include "tests/support/OutsideReaders.h"
#include "tests/support/QzTest.h"

namespace {

using qz::test::PdfFont;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

QByteArray bytesOf(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each line in each face. The first line's ideographs are the first twelve Kangxi radicals'
// in their order, so that their glyphs follow each other and the map writes them as one run.
const QStringList kLines = {"一丨丶丿乙亅二亠人儿入八", "用户列表 注册日期",
                            "一二三 户口 门长马见页", "档案 A-001 2024-03-05"};
QList<QFont> faces() {
  QFont bold("宋体", 12);
  bold.setBold(true);
  return {QFont("宋体", 12), bold, QFont("DejaVu Sans", 12)};
}

// The text holds every line, and no radical stands in for an ideograph.
AssertionResult readsAsPrinted(const QString &text) {
  QStringList wrong;
  for (const QString &line : kLines)
    if (text.count(line) != faces().size())
      wrong << QString("%1 × \"%2\"").arg(text.count(line)).arg(line);
  for (const QChar c : text)
    if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
      wrong << QString("U+%1").arg(c.unicode(), 4, 16, QChar('0')).toUpper();
  if (wrong.isEmpty()) return AssertionSuccess();
  return AssertionFailure() << wrong.join(", ").toStdString() << " in:\n" << text.toStdString();
}

AssertionResult fontsEmbedded(const QList<PdfFont> &fonts) {
  bool cjk = false;
  for (const PdfFont &f : fonts) {
    if (!f.embedded || !f.toUnicode)
      return AssertionFailure() << f.name.toStdString() << " not embedded with its text map";
    cjk = cjk || f.name.contains("CJK");
  }
  if (!cjk) return AssertionFailure() << "no CJK face among " << fonts.size() << " fonts";
  return AssertionSuccess();
}

// The mended file's cross-reference table still points at every object, and every map's
// stream is as long as its dictionary says: viewers that trust them find everything.
AssertionResult crossReferencesHold(const QByteArray &pdf) {
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  const qsizetype xref = pdf.mid(startxref + 9, 24).trimmed().split('\n').value(0).toLongLong();
  if (startxref < 0 || pdf.mid(xref, 4) != "xref") return AssertionFailure() << "no xref table";
  const QList<QByteArray> lines = pdf.mid(xref, startxref - xref).split('\n');
  const QList<QByteArray> heading = lines.value(1).split(' ');
  const int first = heading.value(0).toInt(), count = heading.value(1).toInt();
  for (int k = 0; k < count; ++k) {
    const QByteArray entry = lines.value(2 + k);
    if (entry.size() < 18 || entry[17] != 'n') continue;
    const QByteArray opening = QByteArray::number(first + k) + " 0 obj";
    if (pdf.mid(entry.left(10).toLongLong(), opening.size()) != opening)
      return AssertionFailure() << "object " << first + k << " is not where the table says";
  }
  static const QRegularExpression map("<< /Length (\\d+) >>\nstream\n");
  const QString text = QString::fromLatin1(pdf);
  for (auto m = map.globalMatch(text); m.hasNext();) {
    const auto found = m.next();
    if (text.mid(found.capturedEnd() + found.captured(1).toInt(), 10) != "\nendstream")
      return AssertionFailure() << "a stream at " << found.capturedStart() << " has another length";
  }
  return AssertionSuccess();
}

TQRPreparedPage placedTexts() {
  TQRPreparedPage page;
  double top = 10;
  for (const QFont &font : faces()) {
    for (const QString &line : kLines) {
      TQRPageItem item;
      item.Rect = QRectF(10, top, 190, 8);
      item.Text = line;
      item.Font = font;
      page.Items << item;
      top += 10;
    }
  }
  return page;
}

class PdfText : public qz::test::QzTest {
 protected:
  QString pdf(const QString &name) const { return tempPath() + "/" + name + ".pdf"; }
};

TEST_F(PdfText, PlacedTextsReadBackAsTheirCharacters) {
  TQRPrinter printer;
  printer.Title = "用户列表";
  printer.AddPage(placedTexts());
  const QString path = pdf("文字");
  ASSERT_TRUE(printer.PrintToPdf(path));
  QString text;
  ASSERT_TRUE(qz::test::pdfText(path, 1, &text));
  EXPECT_TRUE(readsAsPrinted(text));
  QList<PdfFont> fonts;
  ASSERT_TRUE(qz::test::pdfFonts(path, &fonts));
  EXPECT_TRUE(fontsEmbedded(fonts));
  int pages = 0;
  ASSERT_TRUE(qz::test::pdfPages(path, &pages));
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(crossReferencesHold(bytesOf(path)));
}

TEST_F(PdfText, PagesAListPaintsItselfReadBackAsTheirCharacters) {
  TQRPrinter printer;
  printer.SetPagePainter(2, [](QPainter &painter, const QRectF &pageRect, int page) {
    const double mm = pageRect.width() / 210.0;
    double y = 20 * mm + page;
    for (QFont font : faces()) {
      font.setPixelSize(qz::print::fontPixelSize(12, mm));
      painter.setFont(font);
      for (const QString &line : kLines) {
        painter.drawText(QPointF(15 * mm, y), line);
        y += 10 * mm;
      }
    }
  });
  const QString path = pdf("painted");
  ASSERT_TRUE(printer.PrintToPdf(path));
  for (int page = 1; page <= 2; ++page) {
    QString text;
    ASSERT_TRUE(qz::test::pdfText(path, page, &text));
    EXPECT_TRUE(readsAsPrinted(text)) << "page " << page;
  }
}

TEST_F(PdfText, FilesOfOtherFormsAreLeftAsTheyAre) {
  TQRPrinter printer;
  TQRPreparedPage page;
  TQRPageItem latin;
  latin.Rect = QRectF(10, 10, 100, 8);
  latin.Text = "ABC-123";
  latin.Font = QFont("DejaVu Sans", 12);
  page.Items << latin;
  printer.AddPage(page);
  const QString plain = pdf("plain");
  ASSERT_TRUE(printer.PrintToPdf(plain));
  const QByteArray plainBytes = bytesOf(plain);

  printer.Clear();
  printer.AddPage(placedTexts());
  const QString mended = pdf("mended");
  ASSERT_TRUE(printer.PrintToPdf(mended));
  const QByteArray mendedBytes = bytesOf(mended);

  struct Case {
    const char *name;
    QByteArray bytes;
    bool ok;
  } cases[] = {
      {"no PDF", "just some text", false},
      {"cut short", mendedBytes.left(mendedBytes.size() / 2), false},
      {"nothing to mend", plainBytes, true},
      {"mended already", mendedBytes, true},
  };
  for (const Case &c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(qz::print::mendPdfTextMaps(c.bytes, &ok), c.bytes) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
  }
}

TEST_F(PdfText, ADamagedFileDoesNotPass) {
  TQRPrinter printer;
  printer.AddPage(placedTexts());
  const QString path = pdf("whole");
  ASSERT_TRUE(printer.PrintToPdf(path));
  const QString damaged = qz::test::damagedCopy(path, pdf("damaged"));
  QString text;
  EXPECT_FALSE(qz::test::pdfText(damaged, 1, &text) && readsAsPrinted(text));
  QList<PdfFont> fonts;
  EXPECT_FALSE(qz::test::pdfFonts(damaged, &fonts) && fontsEmbedded(fonts));
  int pages = 0;
  EXPECT_FALSE(qz::test::pdfPages(damaged, &pages) && pages == 1);
}

}  // namespace
