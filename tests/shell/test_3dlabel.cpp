// The raised label: its size for each draw type and indent, where the copies are drawn, the
// disabled look, the accelerator, and a grab of every draw type.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "shell/QZ3DLABELUnit.h"
#include "tests/support/QzTest.h"
#include "tests/support/WindowPicture.h"

namespace {

// The drawing tests paint a label with render() and locate its text and copies with box(), which
// works only while text, copies and background have different colours.
class RaisedLabels : public qz::test::QzTest {
 protected:
  // A font whose pixels are pure colours, so that every copy can be told apart.
  static QFont crisp(int pixels = 20) {
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(pixels);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
  }
  static QSize textSize(const QFont &font, const QString &text) {
    // Without a wrap flag the text stays on one line, and TextShowMnemonic leaves the
    // accelerator's ampersand out of the width. The sizes expected below match only if the label
    // measures by the same rules.
    return QFontMetrics(font)
        .boundingRect(QRect(), Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextShowMnemonic, text)
        .size();
  }
  // The bounding box of the pixels of one colour.
  static QRect box(const QImage &image, QColor colour) {
    // Starts null and stays empty when no pixel matches. Hits at (3, 4) and (5, 9) give a box from
    // 3 to 5 across and 4 to 9 down. The comparison is exact, so a blended edge pixel would be
    // missed.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == colour) r |= QRect(x, y, 1, 1);
    return r;
  }
  static QImage render(QWidget &w) {
    QImage image(w.size(), QImage::Format_RGB32);
    w.render(&image);
    return image;
  }
};

TEST_F(RaisedLabels, StartsAsALightRaisedAutoSizedLabel) {
  TQZ3DLabel label;
  EXPECT_EQ(label.size(), QSize(66, 18));
  EXPECT_EQ(label.DrawType(), dtLightRaised);
  EXPECT_EQ(label.LightColor(), 0xFFFFFF);
  EXPECT_EQ(label.DarkColor(), 0);
  EXPECT_EQ(label.ShadowIndent(), 2);
  EXPECT_TRUE(label.AutoSize());
  EXPECT_TRUE(label.ShowAccelChar());
  EXPECT_FALSE(label.Transparent());
  EXPECT_EQ(label.Alignment(), taLeftJustify);
}

TEST_F(RaisedLabels, SizeByDrawTypeAndIndent) {
  struct Case {
    TDrawType type;
    int indent;
    int extra;  // added to the text's width and height
  };
  // Only dtShadow depends on the indent: a positive one adds itself, so 3 gives 3, and a negative
  // one adds twice its size, so -3 gives 6. The other types add 2 whatever the indent is, as the
  // last row shows with -3.
  const Case cases[] = {
      {dtNone, 2, 2},        {dtLightRaised, 2, 2}, {dtHeavyRaised, 2, 2}, {dtLightInsert, 2, 2},
      {dtHeavyInsert, 2, 2}, {dtShadow, 3, 3},      {dtShadow, 1, 1},      {dtShadow, 0, 0},
      {dtShadow, -3, 6},     {dtShadow, -50, 100},  {dtShadow, 50, 50},    {dtLightRaised, -3, 2},
  };
  const QString caption = QStringLiteral("档案查询 Query");
  for (const Case &c : cases) {
    TQZ3DLabel label;
    label.setFont(crisp());
    label.SetShadowIndent(c.indent);
    label.SetCaption(caption);
    // Set last, so the label must measure itself again for the type alone: with dtShadow and
    // indent 3, two extra pixels become three.
    label.SetDrawType(c.type);
    const QSize text = textSize(label.font(), caption);
    EXPECT_EQ(label.size(), text + QSize(c.extra, c.extra))
        << "type " << c.type << " indent " << c.indent;
  }
}

TEST_F(RaisedLabels, OutOfRangeIndentsAreIgnored) {
  TQZ3DLabel label;
  // -7 is in range and must survive both refused values. The -51 below lies one step past -50, the
  // lowest indent the size test uses.
  label.SetShadowIndent(-7);
  label.SetShadowIndent(60);
  EXPECT_EQ(label.ShadowIndent(), -7);
  label.SetShadowIndent(-51);
  EXPECT_EQ(label.ShadowIndent(), -7);
}

TEST_F(RaisedLabels, EmptyCaptionMeasuresOneSpaceAndWrappingFollowsWordWrap) {
  TQZ3DLabel label;
  label.setFont(crisp());
  // A text first, so that the empty caption is a real change and the label has to measure again.
  label.SetCaption("x");
  label.SetCaption("");
  EXPECT_EQ(label.size(), textSize(label.font(), " ") + QSize(2, 2));
  // A lone ampersand is only an accelerator mark and shows nothing, so it is measured as a space
  // too.
  label.SetCaption("&");
  EXPECT_EQ(label.size(), textSize(label.font(), " ") + QSize(2, 2));

  label.SetCaption("第一行 第二行 第三行");
  const int oneLine = label.height();
  label.SetAutoSize(false);
  // Narrow enough to wrap at the spaces, but without WordWrap the width of 60 must be ignored.
  label.resize(60, label.height());
  label.SetAutoSize(true);  // measures on one line again
  EXPECT_EQ(label.height(), oneLine);
  label.SetAutoSize(false);
  label.resize(60, label.height());
  label.SetWordWrap(true);
  label.SetAutoSize(true);
  EXPECT_GT(label.height(), oneLine);
}

TEST_F(RaisedLabels, ARightAlignedLabelKeepsItsRightEdge) {
  QWidget parent;
  auto *label = new TQZ3DLabel(&parent);
  label->move(100, 10);
  label->SetAlignment(taRightJustify);
  label->SetCaption("条件");
  const int right = label->geometry().right();
  // Rounds 0 and 2 pass through a longer caption, round 1 through the same one. Repeating the trip
  // lets a drift of one pixel per round add up.
  for (int i = 0; i < 3; ++i) {
    label->SetDrawType(dtLightInsert);
    label->SetCaption(i % 2 ? "条件" : "查找条件：全部");
    label->SetCaption("条件");
  }
  EXPECT_EQ(label->geometry().right(), right);
}

TEST_F(RaisedLabels, CopiesAreDrawnWhereTheDrawTypeSays) {
  struct Case {
    TDrawType type;
    int indent;
    QPoint lightOffset;  // of the light copy's box from the text's box; (99, 99): none
    QPoint darkOffset;
    QPoint textAt;  // where the text's box starts relative to dtNone
  };
  const QPoint none(99, 99);
  // A raised label has its light copy up and to the left, an inserted one down and to the right;
  // the heavy types add a dark copy on the opposite side. With a negative shadow the text itself
  // moves by 3, which makes room for the shadow above and to the left.
  const Case cases[] = {
      {dtNone, 2, none, none, {0, 0}},
      {dtLightRaised, 2, {-1, -1}, none, {0, 0}},
      {dtHeavyRaised, 2, {-1, -1}, {1, 1}, {0, 0}},
      {dtLightInsert, 2, {1, 1}, none, {0, 0}},
      {dtHeavyInsert, 2, {1, 1}, {-1, -1}, {0, 0}},
      {dtShadow, 3, none, {3, 3}, {0, 0}},
      {dtShadow, -3, none, {-3, -3}, {3, 3}},
  };
  // Filled by the dtNone row, which therefore has to stay first: the later rows measure their
  // text's position from it.
  QRect plain;
  for (const Case &c : cases) {
    TQZ3DLabel label;
    label.setFont(crisp(24));
    label.SetColor(0x808080);      // grey form
    // Colour numbers carry blue in the high byte and red in the low one, so this is the Qt::red
    // searched for below.
    label.SetFontColor(0x0000FF);  // red text, so that dark and light copies are separate
    label.SetLightColor(0xFFFFFF);
    label.SetDarkColor(0x000000);
    label.SetShadowIndent(c.indent);
    label.SetCaption("H");
    label.SetDrawType(c.type);
    // Spare background on the right and bottom, so a copy drawn too far there is seen instead of
    // cut off.
    label.resize(label.size() + QSize(8, 8));
    label.move(0, 0);
    const QImage image = render(label);
    const QRect text = box(image, Qt::red);
    const QRect light = box(image, Qt::white);
    const QRect dark = box(image, Qt::black);
    if (c.type == dtNone) plain = text;
    SCOPED_TRACE(testing::Message() << "type " << c.type << " indent " << c.indent);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.topLeft() - plain.topLeft(), c.textAt);
    // The copy shows beyond the text on the side it is moved to.
    auto check = [&](const QRect &copy, QPoint offset) {
      if (offset == none) {
        EXPECT_TRUE(copy.isEmpty());
        return;
      }
      ASSERT_FALSE(copy.isEmpty());
      // Only the edge on the side of the shift is compared; the opposite edge may lie under the
      // text. For an offset of 3 the copy has to end 3 pixels right of the text.
      if (offset.x() > 0) {
        EXPECT_EQ(copy.right(), text.right() + offset.x());
      }
      if (offset.x() < 0) {
        EXPECT_EQ(copy.left(), text.left() + offset.x());
      }
      if (offset.y() > 0) {
        EXPECT_EQ(copy.bottom(), text.bottom() + offset.y());
      }
      if (offset.y() < 0) {
        EXPECT_EQ(copy.top(), text.top() + offset.y());
      }
    };
    check(light, c.lightOffset);
    check(dark, c.darkOffset);
  }
}

TEST_F(RaisedLabels, ADisabledLabelDrawsOnlyGreyText) {
  TQZ3DLabel label;
  label.setFont(crisp(24));
  label.SetColor(0xC0C0C0);
  label.SetCaption("H");
  // This type has both copies when enabled, so the absence of white and black shows that both were
  // skipped.
  label.SetDrawType(dtHeavyRaised);
  label.setEnabled(false);
  const QImage image = render(label);
  EXPECT_TRUE(box(image, Qt::white).isEmpty());
  EXPECT_TRUE(box(image, Qt::black).isEmpty());
  EXPECT_FALSE(box(image, toQColor(qz::grayTextColor())).isEmpty());
}

TEST_F(RaisedLabels, TheAcceleratorFocusesTheFocusControl) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *other = new QLineEdit;
  auto *label = new TQZ3DLabel;
  auto *edit = new QLineEdit;
  layout->addWidget(other);
  layout->addWidget(label);
  layout->addWidget(edit);
  label->SetCaption("档案名称(&N)");
  label->SetFocusControl(edit);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Focus starts elsewhere, so that it can reach edit only through the label's accelerator.
  other->setFocus();
  QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(edit->hasFocus());
  // Without accelerators the ampersand is shown as it is and Alt+N does nothing.
  other->setFocus();
  label->SetShowAccelChar(false);
  QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(other->hasFocus());
  EXPECT_GT(label->width(), QFontMetrics(label->font()).horizontalAdvance("档案名称(N)"));
  // A freed focus control is forgotten.
  label->SetShowAccelChar(true);
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);
  // Nothing is asserted here; the key press just has to come back without using the deleted edit.
  QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
}

TEST_F(RaisedLabels, MouseEnterAndLeaveEvents) {
  TQZ3DLabel label;
  QStringList seen;
  label.OnMouseEnter = [&](QObject *s) { seen << (s == &label ? "enter" : "?"); };
  label.OnMouseLeave = [&](QObject *s) { seen << (s == &label ? "leave" : "?"); };
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  // sendEvent delivers at once, so `seen` is complete when it is compared, and no real pointer is
  // needed.
  QApplication::sendEvent(&label, &enter);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&label, &leave);
  EXPECT_EQ(seen, (QStringList{"enter", "leave"}));
}

TEST_F(RaisedLabels, EveryDrawTypeShowsItsCaptionWhole) {
  QWidget w;
  // The labels are transparent, so the grey behind them has to be painted by the window.
  w.setAutoFillBackground(true);
  QPalette pal = w.palette();
  pal.setColor(QPalette::Window, toQColor(qz::colors::clSilver));  // a grey form
  w.setPalette(pal);
  auto *layout = new QVBoxLayout(&w);
  const struct {
    TDrawType type;
    int indent;
    const char *caption;
  } rows[] = {{dtNone, 2, "dtNone 档案查询"},
              {dtShadow, 2, "dtShadow 2 档案查询"},
              {dtShadow, -3, "dtShadow -3 档案查询"},
              {dtLightRaised, 2, "dtLightRaised 档案查询"},
              {dtHeavyRaised, 2, "dtHeavyRaised 档案查询"},
              {dtLightInsert, 2, "dtLightInsert 档案查询"},
              {dtHeavyInsert, 2, "dtHeavyInsert 档案查询"}};
  for (const auto &r : rows) {
    auto *label = new TQZ3DLabel;
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(22);
    f.setBold(true);
    label->setFont(f);
    label->SetFontColor(0x800000);  // navy
    label->SetShadowIndent(r.indent);
    label->SetCaption(QString::fromUtf8(r.caption));
    label->SetDrawType(r.type);
    label->SetTransparent(true);
    layout->addWidget(label);
  }
  auto *disabled = new TQZ3DLabel;
  disabled->SetCaption("禁用 (disabled)");
  disabled->setEnabled(false);
  layout->addWidget(disabled);
  w.resize(380, 320);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QStringList captions{"禁用 (disabled)"};
  for (const auto &r : rows) captions << QString::fromUtf8(r.caption);
  qz::test::expectShows(&w, captions);
  qz::test::grabToPng(&w, "raised_labels");
}

}  // namespace
