// The run time's first half: reading templates (and refusing bad ones), the rewriting of typed
// cell texts and what each prints, SetData lines and the windows they find, variables, and the
// values of field cells under their display formats.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <functional>

#include "library/OtherFunUnit.h"
#include "platform/core/Clock.h"
#include "platform/ui/Forms.h"
#include "reports/ReportRunTime.h"
#include "tests/reports/RunTimeFixtures.h"
#include "tests/support/SessionTest.h"

namespace {

using namespace qz::report;
using namespace qz::report::test;
using qz::test::MemoryDataSet;

// The SessionTest base supplies responder(), which answers the messages and dialogs a test raises,
// and tempPath() for the files it writes.
class RunTimeTest : public qz::test::SessionTest {
 protected:
  RunTimeTest() : scope(measurer) {}
  // Declared before scope, whose constructor takes it: members are built in this order and
  // destroyed in reverse, so the scope never refers to a measurer that is gone.
  FixedMeasurer measurer;
  MeasurerScope scope;
};

// ---------------------------------------------------------------------------------------------
// Reading templates.

TEST_F(RunTimeTest, TemplatesReadFromFilesAndStreamsAndBadOnesKeepTheOneBefore) {
  TemplateBuilder good;
  good.line({"[名称]", "<序号>"});
  TReportRunTime rt;
  // Set before loading, because the load rewrites the typed texts with this list: [名称] can become
  // #M.NAME only when an entry with that caption is known.
  rt.PrintFields = numberedFields();
  ASSERT_TRUE(rt.LoadFromStream(good.bytes(), 0));
  ASSERT_EQ(rt.Template().LineCount(), 1);
  EXPECT_EQ(rt.Template().CellAt(0, 0)->CellText(), "#M.NAME");
  EXPECT_EQ(rt.Template().CellAt(0, 1)->CellText(), "`序号");

  // A blob behind other bytes reads from its position.
  const QByteArray blob = QByteArray("前缀") + good.bytes();
  // The second argument is an offset in bytes, not characters: the two characters of the prefix
  // take six bytes in UTF-8.
  EXPECT_TRUE(rt.LoadFromStream(blob, QByteArray("前缀").size()));

  QByteArray unknown = good.bytes();
  // Only the first byte changes, so the refusal can come from nothing but the version mark; the
  // cut copy below keeps its mark and loses its last 7 bytes instead.
  unknown[0] = 0x54;
  const QByteArray cut = good.bytes().left(good.bytes().size() - 7);
  struct Bad {
    const char *what;
    QByteArray bytes;
  };
  for (const Bad &bad :
       {Bad{"an unknown version mark", unknown}, Bad{"a template cut short", cut}}) {
    SCOPED_TRACE(bad.what);
    // The answer is queued before the load because the message is raised inside it. A refused
    // stream ends in this message and a false result, not in an exception.
    responder().answer("格式不正确...", qz::mrOk);
    EXPECT_FALSE(rt.LoadFromStream(bad.bytes, 0));
    EXPECT_EQ(rt.Template().CellAt(0, 0)->CellText(), "#M.NAME");

    const QString file = QDir(tempPath()).filePath("bad");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bad.bytes);
    f.close();
    // The same bytes read through a file raise another message, and SetReportFile returns
    // normally. The template checked afterwards is still the one loaded from the good stream.
    responder().answer("打开报表错误", qz::mrOk);
    rt.SetReportFile(file);
    EXPECT_EQ(rt.Template().LineCount(), 1);
    EXPECT_EQ(rt.Template().CellAt(0, 0)->CellText(), "#M.NAME");
  }
  // Both damaged inputs must have raised both messages; an answer left in the queue would mean
  // that a load went through in silence.
  responder().verifyAllUsed();
  EXPECT_EQ(responder().messages().first().icon, qz::MessageIcon::None);

  // A file that cannot be opened reaches the caller.
  rt.SetReportFile(QString());
  // Bad contents end in a message, but a file that is not there throws. A separate run time is
  // used so that the one above plays no part in it.
  EXPECT_THROW(
      {
        TReportRunTime other;
        other.SetReportFile(QDir(tempPath()).filePath("none"));
      },
      EFOpenError);
}

TEST_F(RunTimeTest, AFileAssignedLoadsAtOnceAndKeepsTheStoredLeftsOfFirstCells) {
  TemplateBuilder builder;
  builder.line({"甲", "乙"});
  // The designer's page was laid out with another left margin than the one stored.
  builder.page().Settings.LeftMargin = 77;
  const QString file = QDir(tempPath()).filePath("t1");
  saveTemplateFile(file, builder.page());
  TReportRunTime rt;
  rt.SetReportFile(file);
  EXPECT_EQ(rt.ReportFile(), file);
  ASSERT_EQ(rt.Template().LineCount(), 1);
  // The lefts 20 and 80 are those stored in the file. A first cell moved to the page's own left
  // margin would answer 77 here.
  EXPECT_EQ(rt.Template().CellAt(0, 0)->CellLeft(), 20);
  EXPECT_EQ(rt.Template().CellAt(0, 1)->CellLeft(), 80);
  EXPECT_EQ(rt.Template().Line(0)->LineTop(), 10);
  EXPECT_EQ(rt.WorkingPageWidth(), 400);
  EXPECT_EQ(rt.WorkingPageHeight(), 260);
}

TEST_F(RunTimeTest, ATemplateOfTheOldestVersionReadsWithoutFormatsOrPictures) {
  ReportPage page = pictureCellPage();
  // The page is saved in the current form, decoded, and encoded again under the mark 0xAA55. That
  // the text still reads as 档案 shows that the reader does not look for the parts this version
  // lacks, which would shift everything behind them.
  DecodedTemplate decoded = decodeTemplate(templateBytes(page));
  TReportRunTime rt;
  ASSERT_TRUE(rt.LoadFromStream(encodeTemplate(decoded, 0xAA55), 0));
  const TReportCell *cell = rt.Template().CellAt(0, 0);
  EXPECT_EQ(cell->CellText(), "档案");
  EXPECT_TRUE(cell->CellDispFormt().isEmpty());
  EXPECT_FALSE(cell->HasBitmap);
}

// ---------------------------------------------------------------------------------------------
// Typed cell texts: what they are rewritten to and what they print.

struct Typed {
  const char *typed;
  const char *mapped;
  const char *printed;
};

TEST_F(RunTimeTest, TypedTextsAreRewrittenOnceAndPrint) {
  // The clock stands still so that the date and time cells have known texts; it is shared state,
  // hence the reset after the loop.
  qz::clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
  // Brackets give a # text and braces an @ text. A match replaces the whole cell, so 共[档案名称] loses
  // its 共, and in x{档案编号}y[档案名称] the braces decide. Angle brackets always give a back quote and
  // the trimmed name in its typed case, even for a name nobody knows, which then prints empty. A
  // text that is already rewritten passes unchanged.
  const Typed cases[] = {
      {"[档案名称]", "#M.ARCHIVE_NAME", "卷宗甲"},
      {"[ 档案名称 ]", "#M.ARCHIVE_NAME", "卷宗甲"},
      {"共[档案名称]", "#M.ARCHIVE_NAME", "卷宗甲"},
      // The entry is for data rows only: in braces the text stays as typed.
      {"{档案名称}", "{档案名称}", "{档案名称}"},
      // Of two entries of one caption the first wins.
      {"{档案编号}", "@M.ARCHIVE_ID", "A-001"},
      {"x{档案编号}y[档案名称]", "@M.ARCHIVE_ID", "A-001"},
      {"{未知}", "{未知}", "{未知}"},
      {"[档案名称", "[档案名称", "[档案名称"},
      {"]档案名称[", "]档案名称[", "]档案名称["},
      {"<date>", "`date", "2024-03-05"},
      {"<DATE>", "`DATE", "2024-03-05"},
      {"< Time >", "`Time", "08:09:10"},
      {"<datetime>", "`datetime", "2024-03-05 08:09:10"},
      {"<序号>", "`序号", ""},
      {"<单位名称>", "`单位名称", "某某档案馆"},
      {"<没有这个>", "`没有这个", ""},
      {"<>", "`", ""},
      {"@M.ARCHIVE_ID", "@M.ARCHIVE_ID", "A-001"},
      {"普通文字", "普通文字", "普通文字"},
  };
  for (const Typed &c : cases) {
    SCOPED_TRACE(c.typed);
    auto data = rowsOf({{"ARCHIVE_NAME", TFieldType::ftString, 40, {}, {}},
                        {"ARCHIVE_ID", TFieldType::ftString, 20, {}, {}}},
                       {{QStringLiteral("卷宗甲"), QStringLiteral("A-001")}});
    data->Open();
    TReportRunTime rt;
    // The false in the first entry is what keeps {档案名称} as typed while [档案名称] is still found. The
    // third entry repeats the caption of the second for dataset D and must lose to it.
    rt.PrintFields = {{"ARCHIVE_NAME", "档案名称", "M", false, true},
                      {"ARCHIVE_ID", "档案编号", "M", true, true},
                      {"DETAIL_ID", "档案编号", "D", true, true}};
    // Registered in lower case on purpose: the rewritten texts say M, and the lookup has to match
    // regardless of case.
    rt.AddDataset("m", data.get());
    rt.SetVarValue("单位名称", "某某档案馆");
    // The rewriting is checked directly here, and once more through a loaded template below, where
    // the printed text depends on it.
    EXPECT_EQ(rt.MapFieldText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.mapped));

    TemplateBuilder builder;
    builder.line({QString::fromUtf8(c.typed)});
    ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
    ASSERT_EQ(buildBothPasses(rt), 1);
    // lineTexts gives one string per line of the page, with the cells of a line joined by a bar;
    // this page has a single line of a single cell.
    EXPECT_EQ(lineTexts(storedPage(rt, 1)), QStringList{QString::fromUtf8(c.printed)});
  }
  qz::clock::reset();
}

TEST_F(RunTimeTest, TheCompanyNamePlaceholderTurnsTheFlagOnForGood) {
  TReportRunTime rt;
  EXPECT_FALSE(rt.HasCompanyName());
  // Rewriting a text is enough to set the flag; no template has been loaded yet. Loading one
  // without the placeholder does not clear it again.
  rt.MapFieldText("单位：<单位名称>");
  EXPECT_TRUE(rt.HasCompanyName());
  TemplateBuilder plain;
  plain.line({"档案"});
  ASSERT_TRUE(rt.LoadFromStream(plain.bytes(), 0));
  EXPECT_TRUE(rt.HasCompanyName());
}

// ---------------------------------------------------------------------------------------------
// SetData lines and the windows they find.

// A dataset that cannot open.
class Failing : public MemoryDataSet {
 public:
  using MemoryDataSet::MemoryDataSet;

 protected:
  QList<ColumnInfo> openCursor() override { throw EDatabaseError("cannot open"); }
};

// Each test builds its own windows with a dataset named Query, and the marker in that dataset's
// only row tells which window a lookup ended at.
class SetDataTest : public RunTimeTest {
 protected:
  // A window of a form name holding a dataset "Query" of one row (NAME = `marker`).
  TForm *window(const QString &formName, const QString &marker, QWidget *owner = nullptr) {
    auto *form = new TForm(owner);
    form->setObjectName(formName);
    // A form with an owner is left to that owner to delete, so only a null pointer is stored for
    // it; holding it here as well would delete it twice.
    owned.push_back(std::unique_ptr<TForm>(owner ? nullptr : form));
    // The dataset is created as a child of the form, which deletes it. The unique_ptr has to let
    // go of it for that reason.
    rowsOf({{"NAME", TFieldType::ftString, 20, {}, {}}}, {{marker}}, form).release();
    return form;
  }
  static QString markerOf(TDataSet *ds) {
    // A missing dataset answers a text of its own, so a failed lookup shows up as a readable
    // mismatch and not as a crash.
    if (!ds) return QStringLiteral("(none)");
    ds->Open();
    return ds->FieldByName("NAME")->AsString();
  }
  std::vector<std::unique_ptr<TForm>> owned;
};

TEST_F(SetDataTest, ALineRegistersTheQueryOfAnOpenWindowByItsName) {
  TForm *archives = window("ArchiveForm", "档案");
  archives->show();
  TReportRunTime rt;
  // SetSetData carries out its lines at once: the dataset is registered before any page is built.
  rt.SetSetData({"SetDataSet(M,ArchiveForm.Query);"});
  ASSERT_EQ(rt.Datasets().size(), 1);
  EXPECT_EQ(rt.Datasets()[0].Name, "M");
  // A closed dataset is opened.
  EXPECT_EQ(markerOf(rt.FindDataset("M")), "档案");

  // The verb in any case; the last registration of a name wins.
  window("OtherForm", "其他")->show();
  rt.RunSetDataLine(false, true, "setdataset(m,OtherForm.Query);");
  EXPECT_EQ(markerOf(rt.FindDataset("M")), "其他");
  // A second registration of M is added behind the first, not put in its place. The list therefore
  // has two entries, and the lookup prefers the later one.
  EXPECT_EQ(rt.Datasets().size(), 2);
}

TEST_F(SetDataTest, AWindowOpenedModallyByAnotherWindowIsFoundToo) {
  TForm *lending = window("QueryArchiveLendForm", "借阅");
  lending->show();
  // The detail list is opened modally by the lending query, not by the menu.
  TForm *list = window("SelectArchivesDetailForm", "明细", lending);
  TReportRunTime rt;
  // Assigned to the member directly, so nothing runs yet; the line must run while the list window
  // is open, which happens in the handler below.
  rt.SetData = {"SetDataSet(D,SelectArchivesDetailForm.Query);"};
  QString found;
  // The handler has to be in place before ShowModal, which returns only once the dialog is
  // answered. The marker is copied out so that it can be checked after the window has closed.
  responder().onDialog([&](QDialog &) {
    rt.RunSetDataLine(false, true, rt.SetData.first());
    found = markerOf(rt.FindDataset("D"));
    return qz::mrOk;
  });
  list->ShowModal();
  EXPECT_EQ(found, "明细");
}

TEST_F(SetDataTest, OfTwoWindowsOfOneNameTheNearestToTheUserWins) {
  // A shown window before a hidden one.
  TForm *hidden = window("ArchiveForm", "隐藏");
  TForm *shown = window("ArchiveForm", "显示");
  shown->show();
  hidden->hide();
  TReportRunTime rt;
  // The hidden window was created first, so neither creation order nor the first match explains
  // the result, only visibility.
  EXPECT_EQ(markerOf(TReportRunTime::FindDatasetComponent(nullptr, "ArchiveForm.Query")), "显示");

  // The window the user works in (through the modal window it owns) before any other.
  TForm *other = window("ArchiveForm", "当前");
  other->show();
  auto *chooser = new QDialog(other);
  chooser->setObjectName("SelectPrintTableForm");
  chooser->setWindowModality(Qt::ApplicationModal);
  chooser->show();
  // The next lookup starts from the active modal window. Unless the chooser really is that window,
  // the check behind this line would prove nothing about the window owning it.
  ASSERT_EQ(QApplication::activeModalWidget(), chooser);
  EXPECT_EQ(markerOf(TReportRunTime::FindDatasetComponent(nullptr, "ArchiveForm.Query")), "当前");
  chooser->hide();
  // Removed before the next part, so that lookups no longer start from the chooser and its owner.
  delete chooser;

  // A window of that name without such a dataset gives way to one that has it.
  TForm *empty = new TForm;
  owned.emplace_back(empty);
  empty->setObjectName("ListForm");
  empty->show();
  TForm *holding = window("ListForm", "有");
  // Hidden, so it would lose to the empty window by visibility alone; it is found because the
  // search goes on past a window without the dataset.
  holding->hide();
  EXPECT_EQ(markerOf(TReportRunTime::FindDatasetComponent(nullptr, "ListForm.Query")), "有");
}

TEST_F(SetDataTest, LinesThatCannotBeCarriedOutHaveNoEffect) {
  auto data = numberedRows(1);
  data->Open();
  TReportRunTime rt;
  rt.PrintFields = numberedFields();
  TemplateBuilder builder;
  builder.line({"{名称}"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));

  TForm *form = window("BrokenForm", "x");
  (new Failing(form))->setObjectName("Broken");
  form->show();

  const char *lines[] = {"SetDataSet(M,ArchiveForm.Query);",  // no such window open
                         "SetDataSet(M,BrokenForm.Broken);",  // opening fails
                         "SetDataSet(M,BrokenForm.None);",    // no such dataset
                         "SetDataSet(M,.Query);",
                         "SetDataSet(M);",
                         "SetDataSet",
                         "Unknown(M,x);",
                         "",
                         "SetVarValue(A,B);"};
  // No call is guarded: an exception escaping from any line would fail the test, also for the
  // dataset whose opening throws. The last line is well formed but sets a variable, so it too
  // leaves the dataset list empty.
  for (const char *line : lines) rt.RunSetDataLine(false, true, QString::fromUtf8(line));
  EXPECT_TRUE(rt.Datasets().isEmpty());
  // "@M" cells print empty, or from the default dataset.
  buildBothPasses(rt);
  EXPECT_EQ(lineTexts(storedPage(rt, 1)), QStringList{""});
  // The cell was rewritten to @M.NAME at loading. With no dataset M registered, it now reads NAME
  // from the default dataset, so the same template prints 档案1 after a second build.
  rt.DefaultDataSet = data.get();
  buildBothPasses(rt);
  EXPECT_EQ(lineTexts(storedPage(rt, 1)), QStringList{"档案1"});
}

TEST_F(SetDataTest, ADatasetFreedAfterItsLineRanCountsAsNotRegistered) {
  TForm *form = window("ArchiveForm", "档案");
  form->show();
  TReportRunTime rt;
  rt.PrintFields = {{"NAME", "名称", "M", true, true}};
  rt.RunSetDataLine(false, true, "SetDataSet(M,ArchiveForm.Query);");
  ASSERT_NE(rt.FindDataset("M"), nullptr);
  // The form owned the dataset and drops it from its children on deletion. The registration
  // remains in the run time, which must answer null for it and print an empty cell, not follow the
  // old pointer.
  delete form->findChild<TDataSet *>("Query");
  EXPECT_EQ(rt.FindDataset("M"), nullptr);
  TemplateBuilder builder;
  builder.line({"{名称}"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  buildBothPasses(rt);
  EXPECT_EQ(lineTexts(storedPage(rt, 1)), QStringList{""});
}

TEST_F(SetDataTest, ATextWithoutAPointNamesADatasetOfTheOwner) {
  TForm *form = window("ChooserForm", "自己的");
  // The form is passed as owner and never shown. A text without a point carries no window name, so
  // the owner is the only place to look.
  TReportRunTime rt(form);
  rt.RunSetDataLine(false, true, "SetDataSet(M,Query);");
  EXPECT_EQ(markerOf(rt.FindDataset("M")), "自己的");
}

TEST_F(SetDataTest, DisablingAndEnablingTheControlsOfARegisteredDataset) {
  TForm *form = window("ArchiveForm", "档案");
  form->show();
  TReportRunTime rt;
  // The first flag disables the controls of the dataset when true and enables them when false; the
  // second says whether to register it. The later call with two false flags thus enables the
  // controls and leaves one registration.
  rt.RunSetDataLine(true, true, "SetDataSet(M,ArchiveForm.Query);");
  TDataSet *ds = rt.FindDataset("M");
  ASSERT_NE(ds, nullptr);
  EXPECT_TRUE(ds->ControlsDisabled());
  rt.RunSetDataLine(false, false, "SetDataSet(M,ArchiveForm.Query);");
  EXPECT_FALSE(ds->ControlsDisabled());
  EXPECT_EQ(rt.Datasets().size(), 1);
}

TEST_F(RunTimeTest, VariablesAreNamedInUpperCaseAndCutAtTheFirstParenthesis) {
  TReportRunTime rt;
  // The value ends at the first closing parenthesis: 某公司(北京)) gives 某公司(北京 without any closing
  // one. The verb is matched in any case and the name is kept in upper case, so `Company and
  // `COMPANY read the same variable.
  rt.SetSetData({"SetVarValue(company,某公司(北京));", "SETVARVALUE(单位名称,档案馆);"});
  EXPECT_EQ(rt.GetVarValue("`COMPANY"), "某公司(北京");
  EXPECT_EQ(rt.GetVarValue("`Company"), "某公司(北京");
  EXPECT_EQ(rt.GetVarValue("`单位名称"), "档案馆");
  rt.SetVarValue("Company", "新");
  // Setting Company replaced the value of COMPANY; a new entry would have made three.
  EXPECT_EQ(rt.Variables().size(), 2);
  EXPECT_EQ(rt.GetVarValue("`company"), "新");
  // A variable of a value name wins over the value.
  rt.SetVarValue("date", "今天");
  EXPECT_EQ(rt.GetVarValue("`DATE"), "今天");
  EXPECT_EQ(rt.GetVarValue("`没有"), "");
}

TEST(RunTimeTexts, DatasetAndFieldNamesOfFieldTexts) {
  // Blanks and tabs are dropped and letters raised before the text is split at its first point.
  // Without a point everything behind the mark is the dataset name and the field name is empty;
  // further points within the field name are dropped, so NA.ME gives NAME.
  EXPECT_EQ(TReportRunTime::DatasetNameOfText("#m .Name"), "M");
  EXPECT_EQ(TReportRunTime::DatasetNameOfText("@ a\tb"), "AB");
  EXPECT_EQ(TReportRunTime::DatasetNameOfText("#"), "");
  EXPECT_EQ(TReportRunTime::FieldNameOfText("#M. NA.ME "), "NAME");
  EXPECT_EQ(TReportRunTime::FieldNameOfText("#M"), "");
}

// ---------------------------------------------------------------------------------------------
// Values under display formats.

QByteArray pngOf(const QColor &color) {
  // PNG keeps colours exactly, so a pixel read back from the printed cell can be compared with the
  // colour filled in here.
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// One value with the cell's format and the text expected on the stored page; what names the row in
// a failure.
struct ValueCase {
  const char *what;
  TFieldType type;
  QVariant value;
  const char *format;
  const char *fieldFormat;  // the field's own display format
  const char *printed;
};

TEST_F(RunTimeTest, FieldValuesPrintUnderTheirDisplayFormats) {
  const QString capitals = MoneyToChineseCapitals("1234.5");
  ASSERT_EQ(capitals, "壹仟贰佰叁拾肆元伍角整");
  // The halves 2.5 and 0.25 are exact in binary, so they test the rounding itself: rounding to
  // even would print 2 and 0.2. With an empty cell format the field's own format applies, so 12.5
  // prints as 12.50. A format given for a text field has no effect.
  const ValueCase cases[] = {
      {"a null number with 0.00 prints empty", TFieldType::ftFloat, QVariant(), "0.00", "", ""},
      {"a null number without a format: its display text", TFieldType::ftFloat, QVariant(), "", "",
       ""},
      {"without a format: the display text", TFieldType::ftFloat, 12.5, "", "0.00", "12.50"},
      {"0,.00 groups thousands", TFieldType::ftFloat, 1234567.891, "0,.00", "", "1,234,567.89"},
      {"0,.0000", TFieldType::ftFloat, -1234.56785, "0,.0000", "", "-1,234.5679"},
      {"0 rounds halves away from zero", TFieldType::ftFloat, 2.5, "0", "", "3"},
      {"0.0", TFieldType::ftFloat, 0.25, "0.0", "", "0.3"},
      {"another pattern", TFieldType::ftFloat, 3.14159, "#.##", "", "3.14"},
      {"capitals", TFieldType::ftFloat, 1234.5, "大写金额", "", "壹仟贰佰叁拾肆元伍角整"},
      {"an integer with a format", TFieldType::ftInteger, qlonglong(7), "0.00", "", "7.00"},
      {"a text keeps its value", TFieldType::ftString, QStringLiteral("<某>"), "0.00", "", "<某>"},
      {"a date", TFieldType::ftDate, QDate(2023, 1, 2), "", "", "2023-01-02"},
  };
  // Each value is printed once through an @ cell and once through a # cell, since both ways of
  // reading a field must format alike.
  for (const char *kind : {"{值}", "[值]"}) {
    for (const ValueCase &c : cases) {
      SCOPED_TRACE(std::string(kind) + " " + c.what);
      auto data = rowsOf({{"VALUE", c.type, 20, {}, {}}}, {{c.value}});
      data->Open();
      data->FieldByName("VALUE")->DisplayFormat = QString::fromUtf8(c.fieldFormat);
      TReportRunTime rt;
      rt.PrintFields = {{"VALUE", "值", "M", true, true}};
      rt.AddDataset("M", data.get());
      TemplateBuilder builder;
      builder.line({QString::fromUtf8(kind)}).format(0, QString::fromUtf8(c.format));
      ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
      ASSERT_EQ(buildBothPasses(rt), 1);
      const ReportPage page = storedPage(rt, 1);
      ASSERT_EQ(page.LineCount(), 1);
      EXPECT_EQ(page.CellAt(0, 0)->CellText(), QString::fromUtf8(c.printed));
      // Stored pages carry no display formats.
      EXPECT_TRUE(page.CellAt(0, 0)->CellDispFormt().isEmpty());
    }
  }
}

TEST_F(RunTimeTest, TwoRowsWhosePictureFieldDiffersPrintEachTheirOwnPicture) {
  auto data = rowsOf(
      {{"PICTURE", TFieldType::ftGraphic, 0, {}, {}}, {"NAME", TFieldType::ftString, 10, {}, {}}},
      {{pngOf(Qt::red), QStringLiteral("红")},
       {pngOf(Qt::blue), QStringLiteral("蓝")},
       {QVariant(), QStringLiteral("无")}});
  data->Open();
  TReportRunTime rt;
  rt.PrintFields = {{"PICTURE", "图片", "M", true, true}, {"NAME", "名称", "M", true, true}};
  rt.AddDataset("M", data.get());
  TemplateBuilder builder;
  builder.line({"[图片]", "[名称]"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  ASSERT_EQ(buildBothPasses(rt), 1);
  const ReportPage page = storedPage(rt, 1);
  // The single template line is repeated for each of the three records. A picture kept from an
  // earlier row would show red in the second line or fill the third, whose field is null.
  ASSERT_EQ(page.LineCount(), 3);
  EXPECT_TRUE(page.CellAt(0, 0)->HasBitmap);
  EXPECT_EQ(page.CellAt(0, 0)->CellBitmap.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(page.CellAt(1, 0)->CellBitmap.pixelColor(1, 1), QColor(Qt::blue));
  EXPECT_FALSE(page.CellAt(2, 0)->HasBitmap);
  EXPECT_EQ(lineTexts(page), (QStringList{"|红", "|蓝", "|无"}));
}

TEST_F(RunTimeTest, ADataRowFieldOfAnotherDatasetReadsFromTheFirstOnesDataset) {
  auto master = numberedRows(2);
  master->Open();
  auto detail = rowsOf({{"NAME", TFieldType::ftString, 10, {}, {}}}, {{QStringLiteral("明细")}});
  detail->Open();
  TReportRunTime rt;
  // Both datasets have a column NAME, so the second cell finds a value in M although its text
  // names D. The rewritten text still says #D.NAME; only the reading follows the first cell's
  // dataset, whose two rows drive the lines.
  rt.PrintFields = {{"NAME", "名称", "M", true, true}, {"NAME", "明细名称", "D", true, true}};
  rt.AddDataset("M", master.get());
  rt.AddDataset("D", detail.get());
  TemplateBuilder builder;
  builder.line({"[名称]", "[明细名称]"});
  ASSERT_TRUE(rt.LoadFromStream(builder.bytes(), 0));
  EXPECT_EQ(rt.Template().CellAt(0, 1)->CellText(), "#D.NAME");
  buildBothPasses(rt);
  EXPECT_EQ(lineTexts(storedPage(rt, 1)), (QStringList{"档案1|档案1", "档案2|档案2"}));
}

}  // namespace
