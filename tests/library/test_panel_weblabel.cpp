// The title panel (face, shadow, border lines, caption copies) and the hyperlink label (colours
// while pressed and hovered, opening through the desktop, the failure event).
#include <QImage>
#include <QTest>

#include "library/QZPanelUnit.h"
#include "library/WebLabel.h"
#include "platform/ui/DesktopOpen.h"
#include "tests/support/QzTest.h"
#include "tests/support/WindowPicture.h"

namespace {

// Paints the widget into an image without showing it. The magenta ground marks pixels the widget
// leaves unpainted, and the format has no alpha, so colours can be compared exactly.
QImage render(QWidget &w) {
  QImage image(w.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  w.render(&image);
  return image;
}

QColor at(const QImage &image, int x, int y) { return image.pixelColor(x, y); }

class Panels : public qz::test::QzTest {};

TEST_F(Panels, ShadowFaceAndBorderLinesOfA100By40Panel) {
  TQZPanel panel;
  panel.resize(100, 40);
  panel.SetShadowWidth(4);
  // Colour values hold blue in the high byte and red in the low one, the reverse of the usual RGB
  // notation.
  panel.SetColor(0x0000FF);        // red around
  panel.SetFaceColor(0x00FF00);    // green face
  panel.SetShadowColor(0xFF0000);  // blue shadow
  panel.SetColor_High(0xFFFFFF);
  panel.SetColor_Low(0x000000);
  // Both rectangles are the panel less the shadow width, 4, in each direction. The shadow starts
  // at 4 and ends at the last pixel, 99 and 39; the face starts at 0 and ends at 95 and 35. QRect
  // built from two points includes both corners.
  EXPECT_EQ(panel.shadowRect(), QRect(QPoint(4, 4), QPoint(99, 39)));
  EXPECT_EQ(panel.faceRect(), QRect(QPoint(0, 0), QPoint(95, 35)));
  const QImage img = render(panel);
  EXPECT_EQ(at(img, 50, 20), QColor(Qt::green));
  EXPECT_EQ(at(img, 98, 38), QColor(Qt::blue));  // shadow, lower right
  // Face and shadow are shifted diagonally, so the upper right and lower left corners belong to
  // neither and show the panel's own colour.
  EXPECT_EQ(at(img, 98, 2), QColor(Qt::red));    // uncovered corner
  EXPECT_EQ(at(img, 2, 38), QColor(Qt::red));
  // Raised: light line left and top, dark line right and bottom, up to x 95 and y 35.
  EXPECT_EQ(at(img, 0, 20), QColor(Qt::white));
  EXPECT_EQ(at(img, 50, 0), QColor(Qt::white));
  EXPECT_EQ(at(img, 95, 20), QColor(Qt::black));
  EXPECT_EQ(at(img, 50, 35), QColor(Qt::black));
  // One pixel beyond the dark line the shadow begins, so the border is drawn inside the face.
  EXPECT_EQ(at(img, 96, 20), QColor(Qt::blue));
  EXPECT_EQ(at(img, 50, 36), QColor(Qt::blue));

  panel.SetBorderLine(blLowered);
  const QImage lowered = render(panel);
  // Lowered swaps the two line colours and leaves their places as they were.
  EXPECT_EQ(at(lowered, 0, 20), QColor(Qt::black));
  EXPECT_EQ(at(lowered, 95, 20), QColor(Qt::white));
}

TEST_F(Panels, WithoutShadowBorderAndTextStyleOnlyTheFaceAndTheCaption) {
  TQZPanel panel;
  panel.resize(120, 30);
  panel.SetShadowWidth(0);
  panel.SetBorderLine(blNone);
  panel.SetTextStyle(txNone);
  panel.SetFaceColor(0xE0F0FF);
  // White is used for nothing else here, and black text on this face blends to no white, so a
  // single white pixel would betray a highlight copy of the caption or a border line.
  panel.SetColor_High(0xFFFFFF);
  panel.SetCaption("III");
  panel.SetFontColor(0x000000);
  const QImage img = render(panel);
  QSet<QRgb> colours;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) colours.insert(img.pixel(x, y));
  EXPECT_TRUE(colours.contains(toQColor(0xE0F0FF).rgb()));
  EXPECT_FALSE(colours.contains(qRgb(255, 255, 255)));  // no highlight copy
  EXPECT_FALSE(colours.contains(QColor(Qt::magenta).rgb()));
  EXPECT_EQ(at(img, 0, 0), toQColor(0xE0F0FF));
  // With a shadow width of 0 the face reaches the last pixel, 119 and 29.
  EXPECT_EQ(at(img, 119, 29), toQColor(0xE0F0FF));
}

TEST_F(Panels, ShadowWidthIsKeptBetween0And10) {
  TQZPanel panel;
  // The defaults are read from a fresh panel, before the setters below change it.
  EXPECT_EQ(panel.ShadowWidth(), 2);
  EXPECT_EQ(panel.size(), QSize(185, 41));
  EXPECT_EQ(panel.Color_High(), 14739688);
  EXPECT_EQ(panel.Color_Low(), 6852002);
  panel.SetShadowWidth(15);
  EXPECT_EQ(panel.ShadowWidth(), 10);
  panel.SetShadowWidth(-3);
  EXPECT_EQ(panel.ShadowWidth(), 0);
}

TEST_F(Panels, AlignedChildrenReachUnderTheShadowOffset) {
  TQZPanel panel;
  panel.resize(100, 40);
  panel.SetShadowWidth(4);
  auto *top = new QWidget(&panel);
  top->resize(10, 10);
  qz::setChildAlign(top, alTop);
  auto *client = new QWidget(&panel);
  qz::setChildAlign(client, alClient);
  // The area for children starts one shadow width left of and above the panel and ends at its
  // right and bottom edges: from -4 to 100 across, 104 wide, and 44 high.
  panel.AlignControls();
  // The top child keeps its height of 10 but has its width replaced; the client child gets the
  // remaining 44 - 10 = 34 pixels below it.
  EXPECT_EQ(top->geometry(), QRect(-4, -4, 104, 10));
  EXPECT_EQ(client->geometry(), QRect(-4, 6, 104, 34));
}

TEST_F(Panels, TitlePanelsShowTheirCaptionsWholeInEachStyle) {
  QWidget w;
  w.setAutoFillBackground(true);
  auto add = [&](int top, int shadow, TBorderLine line, TTextStyle style, const QString &caption,
                 TColor face) {
    // The window owns the panel and deletes it.
    auto *p = new TQZPanel(&w);
    p->setGeometry(10, top, 400, 41);
    p->SetShadowWidth(shadow);
    p->SetBorderLine(line);
    p->SetTextStyle(style);
    p->SetFaceColor(face);
    p->SetCaption(caption);
    QFont f("宋体");
    // A size in pixels keeps the text the same height whatever the screen's resolution.
    f.setPixelSize(16);
    p->setFont(f);
  };
  w.resize(420, 150);
  // The panels are 41 high and start 47 apart, so they end at 46, 93 and 140 and leave the label
  // at 147 clear.
  add(5, 2, blRaised, txRaised, "档案资料录入编辑窗口", qz::colors::clBtnFace);
  add(52, 4, blLowered, txLowered, "档案明细资料", 0xD0E8F0);
  add(99, 0, blNone, txNone, "标题条", 13815051);
  auto *link = new TWebLabel(&w);
  link->move(150, 147);
  link->adjustSize();
  // The label starts at 147, so the first height of 150 would cut it off.
  w.resize(420, 170);
  w.show();
  // Texts and picture are checked only once the window is really on the screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  qz::test::expectShows(&w, {"档案资料录入编辑窗口", "档案明细资料", "标题条", link->text()});
  qz::test::grabToPng(&w, "title_panels");
}

class WebLabels : public qz::test::QzTest {
 protected:
  void SetUp() override {
    QzTest::SetUp();
    // Stands in for the desktop: it notes each target and reports success only for web and mail
    // ones, so any other target leads the label to its failure event.
    qz::desktop::setOpenHandler([this](const QString &target) {
      opened << target;
      return target.startsWith("http") || target.startsWith("MailTo:");
    });
    label.URLAdd = "http://www.example.org";
    label.OnErrorLoading = [this](QObject *sender, const QString &message) {
      EXPECT_EQ(sender, &label);
      errors << message;
    };
    label.resize(200, 20);
    label.show();
  }
  void TearDown() override {
    // The handler is global and captures this fixture; left in place, it would be called after the
    // fixture is gone.
    qz::desktop::setOpenHandler(nullptr);
    QzTest::TearDown();
  }
  TWebLabel label;
  QStringList opened;
  QStringList errors;
};

TEST_F(WebLabels, ALeftClickShowsTheClickColourAndOpensTheTarget) {
  EXPECT_EQ(label.FontColor(), qz::colors::clBlue);
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
  // The default caption is a mail address, yet the click below opens URLAdd: the caption is not
  // the target.
  EXPECT_TRUE(label.Caption().startsWith("MailTo:"));
  int clicks = 0;
  label.OnClick = [&](QObject *) { ++clicks; };
  // Press and release are sent separately to look at the state between them: the colour changes on
  // the press, while the target opens only on the release.
  QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(label.FontColor(), qz::colors::clRed);
  EXPECT_TRUE(opened.isEmpty());
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(label.FontColor(), qz::colors::clBlue);
  EXPECT_EQ(opened, QStringList{"http://www.example.org"});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WebLabels, ARightClickChangesNothingAndOpensNothing) {
  QTest::mousePress(&label, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&label, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(label.FontColor(), qz::colors::clBlue);
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebLabels, AnEmptyOrUnopenableTargetReportsUnableToLoadBrowser) {
  // The first two are empty or blank and fail before the handler is asked. The third reaches the
  // handler, which returns false. That makes three errors but one target noted.
  for (const QString &target : {QString(), QString("  "), QString("no-such-thing")}) {
    label.URLAdd = target;
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
  }
  EXPECT_EQ(errors, QStringList(3, "Unable to load browser"));
  EXPECT_EQ(opened, QStringList{"no-such-thing"});  // empty ones never reach the desktop
}

TEST_F(WebLabels, TheHoverColourStaysOnceApplied) {
  int hovers = 0;
  label.OnHover = [&](QObject *) { ++hovers; };
  QTest::mouseMove(&label, QPoint(10, 10));
  EXPECT_EQ(label.FontColor(), qz::colors::clBlue);  // hover off by default
  label.EnableHover = true;
  // The point differs from the one before, so that the mouse really moves again.
  QTest::mouseMove(&label, QPoint(12, 10));
  EXPECT_EQ(label.FontColor(), 0x808000);
  // One move may raise the event more than once, so only a lower bound is checked.
  EXPECT_GE(hovers, 1);
  // Pressed while hovered: back to the hover colour on release.
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(12, 10));
  // Without the hover colour a release goes back to blue; once hovered, it goes back to the hover
  // colour.
  EXPECT_EQ(label.FontColor(), 0x808000);
}

}  // namespace
