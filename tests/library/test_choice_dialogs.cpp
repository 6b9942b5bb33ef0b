// The choice functions: presets, the window's own default, 1-based answers, 0 when cancelled;
// the sort-order chooser.
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "library/QZChoiceFun.h"
#include "library/QZEditUnit.h"
#include "library/SelectItemFormUnit.h"
#include "library/SelectItemQueryFormUnit.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Tag.h"
#include "tests/support/SessionTest.h"

namespace {

using qz::test::SessionTest;

// Drives the radio-button choice windows through their public functions and checks the answers. A
// test queues a handler with responder().onDialog and then calls the choice function; the handler
// operates the window the function raises and returns d.result(), from which the function makes
// its answer. The handler therefore has to be queued before the call. The last test raises no
// window: it hands an input method name to a form and reads it back from the controls.
enum class Act { Ok, Esc, Close, TitleBar, PickLast };

// One row of the table. selectedOnShow counts from 0 and expected from 1, so a row that merely
// confirms has expected = selectedOnShow + 1, and 0 remains free to mean cancelled.
struct ChoiceCase {
  const char *name;
  std::function<int()> call;
  bool queryForm;      // the window with "关闭"
  int selectedOnShow;  // 0-based
  // A lower bound in pixels, not an exact height: the test accepts a taller group.
  int groupHeight;
  Act act;
  int expected;
};

// The two families count their presets differently: SelectOneOfTwo(2, ...) and
// ChooseOneOfTwoDefault(1, ...) both open on the second item. A preset out of range falls back to
// the first, so 7 among three items shows index 0 and answers 1.
TEST_F(SessionTest, ChoiceFunctionsAnswerTheChosenItemOrZero) {
  const QList<ChoiceCase> cases = {
      {"preset 2 of two", [] { return SelectOneOfTwo(2, "按编号", "按名称", "排序"); }, false, 1,
       89, Act::Ok, 2},
      {"preset outside three", [] { return SelectOneOfThree(7, "一", "二", "三", "选择"); }, false,
       0, 113, Act::Ok, 1},
      {"four ignores its number", [] { return SelectOneOfFour(3, "一", "二", "三", "四", "选择"); },
       false, 0, 129, Act::Ok, 1},
      {"Esc confirms in the window without close",
       [] { return SelectOneOfTwo(2, "是", "否", "选择"); }, false, 1, 89, Act::Esc, 2},
      {"title bar cancels", [] { return SelectOneOfTwo(1, "是", "否", "选择"); }, false, 0, 89,
       Act::TitleBar, 0},
      {"two with the window's default", [] { return ChooseOneOfTwo("打印", "预览", "打印选择"); },
       true, 0, 89, Act::Ok, 1},
      {"default index 1", [] { return ChooseOneOfTwoDefault(1, "打印", "预览", "打印选择"); }, true,
       1, 89, Act::Ok, 2},
      {"default index outside", [] { return ChooseOneOfTwoDefault(2, "打印", "预览", "选择"); },
       true, 0, 89, Act::Ok, 1},
      {"three, the last picked", [] { return ChooseOneOfThree("一", "二", "三", "选择"); }, true, 0,
       113, Act::PickLast, 3},
      {"close cancels", [] { return ChooseOneOfThree("一", "二", "三", "选择"); }, true, 0, 113,
       Act::Close, 0},
  };
  for (const ChoiceCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda holds c by reference, so it has to be used up by c.call() in the same pass of the
    // loop.
    responder().onDialog([&](QDialog &d) {
      auto &form = static_cast<TRadioChoiceForm &>(d);
      EXPECT_EQ(qobject_cast<TSelectItemQueryForm *>(&d) != nullptr, c.queryForm);
      d.show();
      EXPECT_EQ(form.RadioGroup->ItemIndex(), c.selectedOnShow);
      EXPECT_GE(form.RadioGroup->height(), c.groupHeight);
      switch (c.act) {
        case Act::Ok:
          form.Button_ok->click();
          break;
        case Act::Esc:
          QTest::keyClick(&d, Qt::Key_Escape);
          break;
        case Act::Close:
          // This downcast is valid only for rows with queryForm true; the one Close row has it.
          static_cast<TSelectItemQueryForm &>(form).Button_Close->click();
          break;
        case Act::TitleBar:
          d.close();
          break;
        case Act::PickLast:
          // Picks by position from the end: three items give index 2, hence the answer 3.
          form.RadioGroup->Button(form.RadioGroup->Count() - 1)->click();
          form.Button_ok->click();
          break;
      }
      // The act itself must have closed the window; otherwise d.result() would be read before a
      // decision was made.
      EXPECT_FALSE(d.isVisible());
      return d.result();
    });
    EXPECT_EQ(c.call(), c.expected);
  }
}

TEST_F(SessionTest, OkWithoutAChoiceIsRefused) {
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TRadioChoiceForm &>(d);
    d.show();
    EXPECT_EQ(d.windowTitle(), QString("打印选择"));
    qz::test::grabToPng(&d, "choice_two_with_close");
    // The window opens with an item selected, so the state without a choice is made by hand; -1
    // clears the selection.
    form.RadioGroup->SetItemIndex(-1);
    // Queued before the click because the message comes up inside click(). The mrOk answers that
    // message, not the choice window.
    responder().answer("必须选择一个选项", qz::mrOk);
    form.Button_ok->click();
    // A refusal leaves the window open, so the same handler can go on to pick the second item and
    // confirm, which gives 2.
    EXPECT_TRUE(d.isVisible());
    form.RadioGroup->Button(1)->click();
    form.Button_ok->click();
    return d.result();
  });
  EXPECT_EQ(ChooseOneOfTwo("打印", "预览", "打印选择"), 2);
}

TEST_F(SessionTest, SortOrderChooserOffersAtMostTwelveColumns) {
  QStringList captions, fields;
  // Thirteen is one more than the chooser offers, so the cut to twelve shows in Count().
  for (int i = 1; i <= 13; ++i) {
    captions << QString("字段%1").arg(i);
    fields << QString("TEXT_FIELD%1").arg(i);
  }
  // Thirteen columns: twelve options in the tall window; the tenth chosen, with an alias.
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TRadioChoiceForm &>(d);
    EXPECT_TRUE(qobject_cast<TSelectItemForm *>(&d));
    d.show();
    EXPECT_EQ(d.windowTitle(), QString("排序方式选择"));
    EXPECT_EQ(form.RadioGroup->Count(), 12);
    EXPECT_EQ(form.RadioGroup->Items().first(), QString("按字段1排序"));
    EXPECT_GE(form.RadioGroup->height(), 166);
    EXPECT_GE(d.height(), 227);
    // Every option is fully shown: as tall as its text, apart from its neighbours, inside the
    // group.
    for (int i = 0; i < 12; ++i) {
      QRadioButton *b = form.RadioGroup->Button(i);
      EXPECT_GE(b->height(), b->fontMetrics().height()) << i;
      if (i > 0) {
        // QRect::bottom() is top + height - 1, so buttons that just touch still pass, while an
        // overlap of more than one pixel row fails.
        EXPECT_GE(b->y(), form.RadioGroup->Button(i - 1)->geometry().bottom()) << i;
      }
      EXPECT_LE(b->geometry().bottom(), form.RadioGroup->height()) << i;
    }
    qz::test::grabToPng(&d, "choice_sort_order_twelve");
    // Index 9 is the tenth option and must lead to the tenth field name, TEXT_FIELD10.
    form.RadioGroup->Button(9)->click();
    form.Button_ok->click();
    return d.result();
  });
  EXPECT_EQ(ChooseSortOrder(captions, fields, "A", "排序方式选择"),
            QString(" ORDER BY A.TEXT_FIELD10"));

  // Nine columns already take the tall window; without an alias the field stands alone.
  responder().onDialog([&](QDialog &d) {
    auto &form = static_cast<TRadioChoiceForm &>(d);
    d.show();
    EXPECT_EQ(form.RadioGroup->Count(), 9);
    EXPECT_GE(form.RadioGroup->height(), 166);
    // Nothing is clicked first, so OK confirms the option preselected on opening, the first
    // column.
    form.Button_ok->click();
    return d.result();
  });
  // Only the captions are shortened; fields still has thirteen entries. The number of options
  // follows the captions.
  EXPECT_EQ(ChooseSortOrder(captions.mid(0, 9), fields, "", "排序方式选择"),
            QString(" ORDER BY TEXT_FIELD1"));

  // Two columns, short window; cancelled by the title bar.
  responder().onDialog([&](QDialog &d) {
    d.show();
    EXPECT_LT(d.height(), 227);
    qz::test::grabToPng(&d, "choice_sort_order_two");
    d.close();
    return d.result();
  });
  EXPECT_EQ(ChooseSortOrder(captions.mid(0, 2), fields, "", "排序方式选择"), QString());

  // Nothing to offer: no window at all.
  EXPECT_EQ(ChooseSortOrder({}, fields, "", "排序方式选择"), QString());
}

// Controls of a text kind take the name, also when nested in a panel. Those with a float or date
// EditType are passed over, and so is the edit tagged 100, which keeps the name it had.
TEST_F(SessionTest, FormInputMethodGoesToTextControlsOnly) {
  QWidget form;
  auto *name = new TQZEdit(&form);
  auto *amount = new TQZEdit(&form);
  amount->EditType = etFloat;
  auto *date = new TQZComboEdit(&form);
  date->EditType = etDate;
  auto *kind = new TQZComboBox(&form);
  auto *list = new TQZListBox(&form);
  auto *kept = new TQZEdit(&form);
  qz::setTag(kept, 100);
  kept->SetImeName("自己的");
  auto *dbDate = new TQZDBEdit(&form);
  dbDate->EditType = etDate;
  auto *lookup = new TQZDBLookupComboBox(&form);
  auto *inner = new QWidget(&form);
  auto *nested = new TQZEdit(inner);  // inside a panel

  ApplyFormImeName(&form, "中文 - 拼音");
  EXPECT_EQ(name->ImeName(), QString("中文 - 拼音"));
  EXPECT_EQ(nested->ImeName(), QString("中文 - 拼音"));
  EXPECT_EQ(kind->ImeName(), QString("中文 - 拼音"));
  EXPECT_EQ(list->ImeName(), QString("中文 - 拼音"));
  EXPECT_EQ(amount->ImeName(), QString());
  // Read as a dynamic property: QObject::property() gives an invalid QVariant for an unknown name,
  // so this also holds for a control that has no ImeName at all.
  EXPECT_EQ(date->property("ImeName").toString(), QString());
  EXPECT_EQ(kept->ImeName(), QString("自己的"));
  EXPECT_EQ(dbDate->property("ImeName").toString(), QString());
  EXPECT_EQ(lookup->property("ImeName").toString(), QString("中文 - 拼音"));
  EXPECT_TRUE(qz::ime::imeEnabled(name));
  EXPECT_FALSE(qz::ime::imeEnabled(amount));

  // An empty name switches the input method off everywhere it reaches.
  ApplyFormImeName(&form, "");
  EXPECT_FALSE(qz::ime::imeEnabled(name));
  EXPECT_EQ(kept->ImeName(), QString("自己的"));
}

}  // namespace
