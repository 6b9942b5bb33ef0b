// The picture viewer (reading by the name's extension, fitting to the panel, dragging, empty
// and unreadable pictures), ShowPictureFile, and the option window's OK rule.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "library/QZSettingFun.h"
#include "library/SelectReportFormUnit.h"
#include "library/ShowPictureFormUnit.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

struct FitRow {
  int w, h, pw, ph;
  QRect expected;
};

TEST(PictureFit, ScaledToThePanelThenCentredHalvesToEven) {
  const FitRow rows[] = {
      // wider and higher: the width step alone is enough (667 is not above 670); top 1.5 → 2
      {3000, 2000, 1000, 700, QRect(0, 2, 1000, 667)},
      // small: kept, centred above the 30-pixel margin
      {200, 100, 1000, 700, QRect(400, 285, 200, 100)},
      // higher only: scaled to 670 high, width 167.5 → 168
      {500, 2000, 1000, 700, QRect(416, 0, 168, 670)},
      // square and large: both steps
      {4000, 4000, 1000, 700, QRect(165, 0, 670, 670)},
      // a little wider than the panel less 30 but not than the panel: only centred
      {980, 100, 1000, 700, QRect(10, 285, 980, 100)},
      // left 2.5 → 2, top 3.5 → 4
      {995, 663, 1000, 700, QRect(2, 4, 995, 663)},
      // a panel lower than the margin: nothing is scaled to a negative height
      {50, 50, 100, 20, QRect(25, 0, 50, 50)},
      // a panel of no width does not scale by it
      {50, 50, 0, 700, QRect(0, 310, 50, 50)},
  };
  for (const FitRow &r : rows)
    EXPECT_EQ(TShowPictureForm::FitRect(r.w, r.h, r.pw, r.ph), r.expected)
        << r.w << "x" << r.h << " on " << r.pw << "x" << r.ph;
  // An empty picture has nothing to place, and nothing divides by its size.
  for (QSize empty : {QSize(0, 0), QSize(100, 0), QSize(0, 100)})
    EXPECT_TRUE(TShowPictureForm::FitRect(empty.width(), empty.height(), 1000, 700).isEmpty());
}

class PictureViewerTest : public SessionTest {
 protected:
  // A picture of w × h written in `format` to a file without an extension, as stored files are.
  QString picture(const QString &name, const char *format, int w = 120, int h = 80) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 110, 200));
    QPainter p(&image);
    p.fillRect(QRect(w / 4, h / 4, w / 2, h / 2), QColor(250, 200, 40));
    p.end();
    const QString path = tempPath() + "/" + name;
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  QString fileWith(const QString &name, const QByteArray &content) {
    const QString path = tempPath() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }
};

TEST_F(PictureViewerTest, TheNamesExtensionChoosesTheReaderInAnyCase) {
  struct Row {
    const char *format;
    const char *name;
  };
  const Row rows[] = {
      {"JPEG", "照片.jpeg"}, {"JPEG", "scan.JPG"}, {"BMP", "map.Bmp"}, {"PNG", "plan.png"}};
  for (const Row &r : rows) {
    TShowPictureForm form;
    const QString path = picture("stored", r.format);
    EXPECT_TRUE(form.LoadPicture(path, QString::fromUtf8(r.name))) << r.name;
    EXPECT_TRUE(form.HasPicture()) << r.name;
    EXPECT_FALSE(form.Image1->isHidden());
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(120, 80));
  }
  // A kind the program does not read: nothing is loaded, and that is no error.
  TShowPictureForm form;
  EXPECT_TRUE(form.LoadPicture(picture("doc", "PNG"), "说明.doc"));
  EXPECT_FALSE(form.HasPicture());
  EXPECT_TRUE(form.LoadPicture(picture("none", "PNG"), "没有扩展名"));
  EXPECT_FALSE(form.HasPicture());
  EXPECT_TRUE(responder().messages().isEmpty());
}

TEST_F(PictureViewerTest, AnEmptyUnreadableOrMissingPictureIsAnErrorNotACrash) {
  const QString cases[][2] = {
      {fileWith("empty", {}), "照片.jpg"},
      {fileWith("garbage", "not a picture at all"), "scan.bmp"},
      {picture("png", "PNG"), "named.jpeg"},  // the stored file is no JPEG
      {tempPath() + "/missing", "gone.jpg"},
  };
  for (const auto &c : cases) {
    TShowPictureForm form;
    responder().answer("图形文件装载过程发生错误", qz::mrOk);
    EXPECT_FALSE(form.LoadPicture(c[0], c[1])) << c[1].toStdString();
    EXPECT_FALSE(form.HasPicture());
  }
  responder().verifyAllUsed();

  // The viewer shown without a picture places nothing.
  TShowPictureForm form;
  EXPECT_TRUE(form.LoadPicture(fileWith("text", "x"), "notes.txt"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.FitPicture();
  EXPECT_TRUE(form.Image1->isHidden());
  QTest::mousePress(form.Label1, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(form.Dragging());
}

TEST_F(PictureViewerTest, ShownFittedAndDraggedWithTheLeftButtonInsideThePicture) {
  TShowPictureForm form;
  EXPECT_EQ(form.windowTitle(), QString("图片浏览"));
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
  ASSERT_TRUE(form.LoadPicture(picture("big", "JPEG", 3000, 2000), "大图.JPG"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QSize panel = form.Panel2->size();
  EXPECT_EQ(form.Image1->geometry(),
            TShowPictureForm::FitRect(3000, 2000, panel.width(), panel.height()));
  EXPECT_EQ(form.Label1->geometry(), form.Panel2->rect());
  qz::test::grabToPng(&form, "picture_viewer");
  form.hide();

  // A small picture, so that there is room around it.
  TShowPictureForm small;
  ASSERT_TRUE(small.LoadPicture(picture("small", "BMP", 120, 80), "small.bmp"));
  small.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&small));
  const QRect placed = small.Image1->geometry();
  ASSERT_EQ(placed.size(), QSize(120, 80));

  // Outside the picture, or with the right button, no drag starts.
  QTest::mousePress(small.Label1, Qt::LeftButton, {}, placed.topLeft() - QPoint(5, 5));
  EXPECT_FALSE(small.Dragging());
  QTest::mouseRelease(small.Label1, Qt::LeftButton, {}, placed.topLeft() - QPoint(5, 5));
  QTest::mousePress(small.Label1, Qt::RightButton, {}, placed.center());
  EXPECT_FALSE(small.Dragging());
  QTest::mouseRelease(small.Label1, Qt::RightButton, {}, placed.center());

  QTest::mouseMove(small.Label1, placed.topLeft() - QPoint(6, 6));
  EXPECT_EQ(small.Label1->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(small.Label1, placed.center());
  EXPECT_EQ(small.Label1->cursor().shape(), Qt::PointingHandCursor);

  QTest::mousePress(small.Label1, Qt::LeftButton, {}, placed.center());
  EXPECT_TRUE(small.Dragging());
  QTest::mouseMove(small.Label1, placed.center() + QPoint(30, -20));
  EXPECT_EQ(small.Image1->pos(), placed.topLeft() + QPoint(30, -20));
  QTest::mouseRelease(small.Label1, Qt::LeftButton, {}, placed.center() + QPoint(30, -20));
  EXPECT_FALSE(small.Dragging());
  QTest::mouseMove(small.Label1, placed.center() + QPoint(60, 0));
  EXPECT_EQ(small.Image1->pos(), placed.topLeft() + QPoint(30, -20));
}

TEST_F(PictureViewerTest, ShowPictureFileShowsTheViewerOrTellsWhyNot) {
  const QString path = picture("stored", "JPEG");
  bool shown = false;
  responder().onDialog([&](QDialog &dialog) {
    auto *form = qobject_cast<TShowPictureForm *>(&dialog);
    EXPECT_TRUE(form);
    if (form) {
      EXPECT_EQ(form->windowTitle(), QString("图片显示窗口"));
      EXPECT_TRUE(form->HasPicture());
    }
    shown = true;
    return int(qz::mrCancel);
  });
  ShowPictureFile("图片显示窗口", path, "照片.jpg");
  EXPECT_TRUE(shown);

  responder().answer("图形文件装载过程发生错误", qz::mrOk);
  responder().answer("图片文件打开错误", qz::mrOk);
  ShowPictureFile("图片显示窗口", fileWith("broken", "xx"), "照片.jpg");
  responder().verifyAllUsed();

  // Another kind opens the viewer empty.
  shown = false;
  responder().onDialog([&](QDialog &dialog) {
    auto *form = qobject_cast<TShowPictureForm *>(&dialog);
    EXPECT_TRUE(form && !form->HasPicture());
    shown = true;
    return int(qz::mrCancel);
  });
  ShowPictureFile("图片显示窗口", path, "readme.txt");
  EXPECT_TRUE(shown);
}

class OptionWindowTest : public SessionTest {};

TEST_F(OptionWindowTest, OkNeedsACheckedOptionAndEscapePressesIt) {
  TSelectReportForm form;
  EXPECT_EQ(form.windowTitle(), QString("打印选择窗口"));
  EXPECT_TRUE(form.RadioButton1->isChecked());
  EXPECT_TRUE(form.RadioButton3->isHidden());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  form.setWindowTitle("操作选择窗口");
  form.RadioButton1->setText("设置新的窗口背景图像");
  form.RadioButton2->setText("清除窗口背景图像");
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  qz::test::grabToPng(&form, "option_window");

  // Choosing one option clears the other.
  QTest::mouseClick(form.RadioButton2, Qt::LeftButton);
  EXPECT_TRUE(form.RadioButton2->isChecked());
  EXPECT_FALSE(form.RadioButton1->isChecked());
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), int(qz::mrOk));
  EXPECT_FALSE(form.isVisible());
}

TEST_F(OptionWindowTest, WithoutACheckedOptionTheWindowStaysOpen) {
  struct Row {
    bool hideFirst, showThird;
    bool check1, check2, check3;
    bool accepted;
  };
  const Row rows[] = {
      {false, false, false, false, false, false},  // none checked
      {false, true, false, false, true, true},     // the third counts while the first is shown
      {true, true, false, false, true, false},     // but not while the first is hidden
      {true, false, false, true, false, true},
  };
  for (const Row &r : rows) {
    TSelectReportForm form;
    form.RadioButton1->setVisible(!r.hideFirst);
    form.RadioButton3->setVisible(r.showThird);
    form.RadioButton1->setChecked(r.check1);
    form.RadioButton2->setChecked(r.check2);
    form.RadioButton3->setChecked(r.check3);
    form.show();
    if (!r.accepted) responder().answer("必须选择一个选项", qz::mrOk);
    form.Button_ok->click();
    EXPECT_EQ(form.isVisible(), !r.accepted);
    EXPECT_EQ(form.result(), r.accepted ? int(qz::mrOk) : 0);
  }
  responder().verifyAllUsed();
}

}  // namespace
