#include "reports/CellText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "platform/ui/Colors.h"
#include "reports/ReportCell.h"

namespace qz::report {
namespace {

const CellTextMeasurer *installedMeasurer = nullptr;

// Templates are measured at 96 dots per inch: a page of the designing machine keeps its
// geometry on every screen.
const QPaintDevice *layoutDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
  }();
  return &device;
}

bool haveFonts() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()); }

// The Chinese faces of Windows are one em high from the top of a line to the bottom: their
// stand-ins are taller, so these faces keep the em as their line height.
bool isEmHighFace(const QString &face) {
  static const QStringList faces = {
      QStringLiteral("宋体"),    QStringLiteral("SimSun"),   QStringLiteral("新宋体"),
      QStringLiteral("NSimSun"), QStringLiteral("黑体"),     QStringLiteral("SimHei"),
      QStringLiteral("楷体"),    QStringLiteral("KaiTi"),    QStringLiteral("楷体_GB2312"),
      QStringLiteral("仿宋"),    QStringLiteral("FangSong"), QStringLiteral("仿宋_GB2312")};
  return faces.contains(face, Qt::CaseInsensitive);
}

constexpr int MaxPixelSize = 1000;

QFont baseFont(const LogFont &font) {
  QFont f(font.FaceName());
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setWeight(font.lfWeight <= 0 ? QFont::Normal
                                 : QFont::Weight(qBound<qint32>(1, font.lfWeight, 1000)));
  f.setItalic(font.lfItalic != 0);
  f.setUnderline(font.lfUnderline != 0);
  f.setStrikeOut(font.lfStrikeOut != 0);
  return f;
}

// The em in pixels: a negative height is the character height, a positive one the height of
// the whole cell (ascent and descent).
int emPixels(const LogFont &font) {
  const qint64 height = font.lfHeight;
  qint64 em = 16;
  if (height < 0) {
    em = -height;
  } else if (height > 0) {
    em = height;
    if (haveFonts() && !isEmHighFace(font.FaceName())) {
      QFont probe = baseFont(font);
      probe.setPixelSize(100);
      const qreal cell = QFontMetricsF(probe, layoutDevice()).height();
      if (cell > 0) em = qint64(qRound(qreal(height) * 100 / cell));
    }
  }
  return int(qBound<qint64>(1, em, qint64(MaxPixelSize)));
}

struct Metrics {
  int lineHeight = 16;
  int baseline = 14;
};

Metrics metricsOf(const LogFont &font, const QFont &qfont) {
  const int em = emPixels(font);
  if (isEmHighFace(font.FaceName()) || !haveFonts()) return {em, qRound(em * 0.86)};
  const QFontMetrics fm(qfont, layoutDevice());
  return {qMax(1, fm.height()), fm.ascent()};
}

QStringList paragraphsOf(const QString &text) {
  QStringList out;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '\r' || c == '\n') {
      out << current;
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  // A line break at the very end starts no line of its own.
  if (!current.isEmpty() || out.isEmpty()) out << current;
  return out;
}

struct Layout {
  std::vector<std::unique_ptr<QTextLayout>> paragraphs;
  int lines = 0;
};

Layout layoutOf(const QString &text, const QFont &font, int width) {
  Layout result;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  for (const QString &paragraph : paragraphsOf(text)) {
    auto layout = std::make_unique<QTextLayout>(paragraph, font, layoutDevice());
    layout->setTextOption(option);
    layout->beginLayout();
    for (;;) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      line.setPosition(QPointF(0, 0));
      ++result.lines;
    }
    layout->endLayout();
    result.paragraphs.push_back(std::move(layout));
  }
  return result;
}

// Without a font system (a reader run outside the program), characters are counted: a
// Chinese character one em wide, any other half an em.
int countedLines(const QString &text, int em, int width) {
  int lines = 0;
  for (const QString &paragraph : paragraphsOf(text)) {
    ++lines;
    qint64 x = 0;
    for (const QChar c : paragraph) {
      const int w = c.unicode() < 0x80 ? qMax(1, em / 2) : em;
      if (x > 0 && x + w > width) {
        ++lines;
        x = 0;
      }
      x += w;
    }
  }
  return lines;
}

}  // namespace

const CellTextMeasurer &cellTextMeasurer() {
  static const DeviceTextMeasurer device;
  return installedMeasurer ? *installedMeasurer : device;
}

void setCellTextMeasurer(const CellTextMeasurer *measurer) { installedMeasurer = measurer; }

int DeviceTextMeasurer::TextHeight(const QString &text, const LogFont &font, int width, int) const {
  if (!haveFonts()) return countedLines(text, emPixels(font), qMax(1, width)) * emPixels(font);
  const QFont qfont = toQFont(font);
  const Metrics metrics = metricsOf(font, qfont);
  const qint64 height = qint64(layoutOf(text, qfont, qMax(1, width)).lines) * metrics.lineHeight;
  return int(qMin<qint64>(height, 0x7FFFFFF));
}

QFont toQFont(const LogFont &font) {
  QFont f = baseFont(font);
  f.setPixelSize(emPixels(font));
  return f;
}

int fontLineHeight(const LogFont &font) {
  if (!haveFonts()) return emPixels(font);
  return metricsOf(font, toQFont(font)).lineHeight;
}

void drawCellText(QPainter &painter, const ReportRect &rect, const QString &text,
                  const LogFont &font, int horzAlign, const QColor &color) {
  const qint64 width = qint64(rect.Right) - rect.Left;
  const qint64 height = qint64(rect.Bottom) - rect.Top;
  if (width <= 0 || height <= 0 || text.isEmpty() || !haveFonts()) return;
  const QFont qfont = toQFont(font);
  const Metrics metrics = metricsOf(font, qfont);
  const Layout layout = layoutOf(text, qfont, int(width));
  painter.save();
  painter.setClipRect(QRect(rect.Left, rect.Top, int(width), int(height)), Qt::IntersectClip);
  painter.setPen(color);
  painter.setFont(qfont);
  qint64 top = rect.Top;
  for (const auto &paragraph : layout.paragraphs) {
    for (int i = 0; i < paragraph->lineCount(); ++i) {
      // As in an edit control, a line that would show only in part is left out.
      if (top + metrics.lineHeight > rect.Bottom) {
        painter.restore();
        return;
      }
      const QTextLine line = paragraph->lineAt(i);
      const qint64 free = width - qint64(qCeil(line.naturalTextWidth()));
      qint64 x = rect.Left;
      if (horzAlign == 1) x += free / 2;
      if (horzAlign == 2) x += free;
      line.draw(&painter, QPointF(qreal(x), qreal(top + metrics.baseline) - line.ascent()));
      top += metrics.lineHeight;
    }
  }
  painter.restore();
}

QColor cellColor(quint32 colorRef) {
  if ((colorRef >> 24) != 0x80) return toQColor(TColor(colorRef & 0xFFFFFF));
  // The Windows colour indexes.
  struct System {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  static const System roles[] = {
      {QPalette::Active, QPalette::Button},           // 0 scroll bar
      {QPalette::Active, QPalette::Window},           // 1 desktop
      {QPalette::Active, QPalette::Highlight},        // 2 active caption
      {QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
      {QPalette::Active, QPalette::Window},           // 4 menu
      {QPalette::Active, QPalette::Base},             // 5 window
      {QPalette::Active, QPalette::WindowText},       // 6 window frame
      {QPalette::Active, QPalette::WindowText},       // 7 menu text
      {QPalette::Active, QPalette::Text},             // 8 window text
      {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
      {QPalette::Active, QPalette::Window},           // 10 active border
      {QPalette::Active, QPalette::Window},           // 11 inactive border
      {QPalette::Active, QPalette::Dark},             // 12 application workspace
      {QPalette::Active, QPalette::Highlight},        // 13 highlight
      {QPalette::Active, QPalette::HighlightedText},  // 14 highlighted text
      {QPalette::Active, QPalette::Button},           // 15 button face
      {QPalette::Active, QPalette::Dark},             // 16 button shadow
      {QPalette::Disabled, QPalette::Text},           // 17 grey text
      {QPalette::Active, QPalette::ButtonText},       // 18 button text
      {QPalette::Inactive, QPalette::Text},           // 19 inactive caption text
      {QPalette::Active, QPalette::Light},            // 20 button highlight
      {QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
      {QPalette::Active, QPalette::Midlight},         // 22 3D light
      {QPalette::Active, QPalette::ToolTipText},      // 23 info text
      {QPalette::Active, QPalette::ToolTipBase},      // 24 info background
      {QPalette::Active, QPalette::Text},             // 25 (none)
      {QPalette::Active, QPalette::Link},             // 26 hot light
      {QPalette::Active, QPalette::Highlight},        // 27 active caption gradient
      {QPalette::Inactive, QPalette::Mid},            // 28 inactive caption gradient
      {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
      {QPalette::Active, QPalette::Window},           // 30 menu bar
  };
  const quint32 index = colorRef & 0xFF;
  const System system =
      index < std::size(roles) ? roles[index] : System{QPalette::Active, QPalette::Text};
  const QPalette palette = haveFonts() ? QGuiApplication::palette() : QPalette(Qt::lightGray);
  return palette.color(system.group, system.role);
}

}  // namespace qz::report
