// The input-method chooser and the pass that names the input method of a form's edits.
#include <QTest>

#include "library/ImesFormUnit.h"
#include "library/QZLEditUnit.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/Messages.h"
#include "tests/support/SessionTest.h"
#include "tests/support/WindowPicture.h"

namespace {

// Checks a dialog that lets the user pick one of the desktop's input methods, and the function
// that writes a chosen method's name into the edits of a widget tree. Tests that need a known list
// hand one to qz::ime before they construct the form, because the combo box is already filled when
// the constructor returns. Modal runs go through the session's responder, whose handler plays the
// user by pressing the form's buttons.
class InputMethodChoice : public qz::test::SessionTest {
 protected:
  // The list a test installs lives in qz::ime and not in the fixture, so without this reset it
  // would still be there for the next test.
  void TearDown() override {
    qz::ime::reset();
    SessionTest::TearDown();
  }
};

// The methods keep the order in which they were given, and three empty entries follow: 4 + 3 = 7
// items.
TEST_F(InputMethodChoice, TheListHoldsTheInstalledMethodsThenThreeEmptyEntries) {
  qz::ime::setInstalledForTest({{"fcitx", "im:fcitx"},
                                {"中文 - 中国", "kb:zh_CN"},
                                {"English - United States", "kb:en_US"},
                                {"ibus", "im:ibus"}},
                               "im:fcitx");
  // Set before the form is constructed, since the combo box is expected to carry this colour in
  // ColorOnFocus without any further call.
  FocusColor = 0x00C0FF;
  TSelectImesForm form;
  EXPECT_EQ(form.windowTitle(), QString("输入法选择窗口"));
  EXPECT_EQ(form.QZComboBox1->Items(),
            (QStringList{"fcitx", "中文 - 中国", "English - United States", "ibus", "", "", ""}));
  EXPECT_EQ(form.QZComboBox1->Style(), csDropDownList);
  EXPECT_EQ(form.QZComboBox1->ColorOnFocus, 0x00C0FF);
  // im:fcitx was installed as the active layout, yet the name is empty: a new form does not
  // propose the active method.
  EXPECT_EQ(form.chosenName(), QString());
}

TEST_F(InputMethodChoice, ADesktopWithoutMethodsOffersOnlyTheEmptyEntries) {
  qz::ime::setInstalledForTest({}, QString());
  TSelectImesForm form;
  EXPECT_EQ(form.QZComboBox1->Items(), (QStringList{"", "", ""}));
}

// Escape gives mrOk here, not the reject that QDialog answers by default, so leaving by the
// keyboard keeps the entry selected in the list.
TEST_F(InputMethodChoice, EscapeClosesWithOkAndTheCloseButtonCancels) {
  qz::ime::setInstalledForTest({{"fcitx", "im:fcitx"}, {"ibus", "im:ibus"}}, "im:fcitx");
  {
    TSelectImesForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.QZComboBox1->SetItemIndex(1);
    form.QZComboBox1->setFocus();
    QTest::keyClick(form.QZComboBox1, Qt::Key_Escape);
    EXPECT_EQ(form.result(), qz::mrOk);
    EXPECT_EQ(form.chosenName(), QString("ibus"));
  }
  {
    TSelectImesForm form;
    // The handler is registered before execDialog, because that call is what hands the dialog to
    // it.
    responder().onDialog([](QDialog &d) {
      auto &f = static_cast<TSelectImesForm &>(d);
      f.QZComboBox1->SetItemIndex(0);
      f.Button_Close->click();
      return d.result();
    });
    EXPECT_EQ(qz::execDialog(form), qz::mrCancel);
  }
  {
    TSelectImesForm form;
    responder().onDialog([](QDialog &d) {
      static_cast<TSelectImesForm &>(d).Button_ok->click();
      return d.result();
    });
    EXPECT_EQ(qz::execDialog(form), qz::mrOk);
  }
}

// Ten controls take the name; the mask edit and the captioned combo edit are left out and keep
// what they had.
TEST_F(InputMethodChoice, ApplyingANameReachesOnlyTheListedControls) {
  QWidget form;
  auto *edit = new TQZEdit(&form);
  auto *number = new TQZEdit(&form);
  number->EditType = etInteger;
  auto *combo = new TQZComboBox(&form);
  auto *list = new TQZListBox(&form);
  auto *comboEdit = new TQZComboEdit(&form);
  auto *inner = new QWidget(&form);
  // A grandchild of the form, so a pass over the direct children alone would miss it.
  auto *dbEdit = new TQZDBEdit(inner);  // owned further down the tree
  auto *dbComboEdit = new TQZDBComboEdit(&form);
  auto *dbCombo = new TQZDBComboBox(&form);
  auto *lookupList = new TQZDBLookupListBox(&form);
  auto *lookupCombo = new TQZDBLookupComboBox(&form);
  auto *mask = new TQZMEdit(&form);
  auto *captionEdit = new TQZLComboEdit(&form);
  // A value of its own, so that a control passed over can be told from one that was given an empty
  // name.
  captionEdit->SetImeName("kept");
  mask->SetImeName("kept");

  ApplyImeNameToEdits(&form, "fcitx");
  // Reading ImeName as a Qt property lets one loop cover classes that share no typed accessor
  // here. The cast to QWidget holds because every object in the list is a widget.
  for (QObject *o :
       std::initializer_list<QObject *>{edit, number, combo, list, comboEdit, dbEdit, dbComboEdit,
                                        dbCombo, lookupList, lookupCombo}) {
    EXPECT_EQ(o->property("ImeName").toString(), QString("fcitx")) << o->metaObject()->className();
    EXPECT_TRUE(qz::ime::imeEnabled(static_cast<QWidget *>(o))) << o->metaObject()->className();
  }
  EXPECT_EQ(mask->ImeName(), QString("kept"));
  EXPECT_EQ(captionEdit->ImeName(), QString("kept"));

  // An empty name switches the input method off on the same controls only.
  ApplyImeNameToEdits(&form, QString());
  EXPECT_EQ(edit->ImeName(), QString());
  EXPECT_FALSE(qz::ime::imeEnabled(edit));
  // The text of a combo box is typed into its inner line edit, so the switch has to reach that
  // widget as well.
  EXPECT_FALSE(qz::ime::imeEnabled(combo->lineEdit()));
  EXPECT_EQ(mask->ImeName(), QString("kept"));
  EXPECT_TRUE(qz::ime::imeEnabled(captionEdit));
}

TEST_F(InputMethodChoice, TheDesktopListNamesTheConfiguredSystemMethod) {
  const QByteArray saved = qgetenv("QT_IM_MODULE");
  qputenv("QT_IM_MODULE", "fcitx");
  const auto methods = qz::ime::installedInputMethods();
  // Fatal on purpose: first() below must not be called on an empty list.
  ASSERT_FALSE(methods.isEmpty());
  EXPECT_EQ(methods.first().name, QString("fcitx"));
  EXPECT_EQ(qz::ime::activeLayout(), methods.first().layout);
  qputenv("QT_IM_MODULE", "none");
  for (const auto &m : qz::ime::installedInputMethods()) EXPECT_NE(m.name, QString("none"));
  qputenv("QT_IM_MODULE", saved);
}

TEST_F(InputMethodChoice, TheChooserShowsItsLabelTheChosenMethodAndItsButtonsWhole) {
  qz::ime::setInstalledForTest({{"fcitx", "im:fcitx"}, {"中文 - 中国", "kb:zh_CN"}}, "im:fcitx");
  TSelectImesForm form;
  form.QZComboBox1->SetItemIndex(0);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Measured after the window is exposed, so a layout that stretched or shrank the form on show
  // would be noticed.
  EXPECT_EQ(form.size(), QSize(266, 126));
  qz::test::expectShows(&form, {"输入法", "fcitx", "确定", "关闭"});
  qz::test::grabToPng(&form, "select_imes_form");
}

}  // namespace
