// The form bases without a dataset: the tool bar's buttons and captions, the function keys
// that press only enabled, shown buttons with a handler, the creation order of derived windows,
// the date formats set again, freeing on close and the counted main-menu lock.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include "library/QZEditUnit.h"
#include "library/QZGlobals.h"
#include "platform/core/DateFormats.h"
#include "platform/ui/Tag.h"
#include "shell/QZAppUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

// A menu window as the program derives them: its own creation after the inherited one, and
// handlers that note which button ran with which sender.
class TToolWindow : public TQZAppForm {
 public:
  // The edit gives a test a control that can take the focus away from the tool bar. This part runs
  // before FormCreate, so it relies on nothing that creation sets up.
  explicit TToolWindow(QWidget *owner) : TQZAppForm(owner) {
    setObjectName("ToolWindow");
    Edit1 = new TQZEdit(this);
    Edit1->setObjectName("Edit1");
    FormLayout()->addWidget(Edit1);
    FormLayout()->addStretch(1);
    resize(760, 500);
  }

  // The inherited creation has to run first, because the next statement reads the companion window
  // it prepares. Seven buttons then get recording handlers. button_save is not among them, since
  // its clicks are noted by the override below.
  void FormCreate() override {
    TQZAppForm::FormCreate();
    // What the inherited creation did is there already.
    createdAfterBase = QZChild->DataBaseName == "QZVeltrumDataBase";
    ProgramGroupName = "档案管理";
    ProgramName = "档案资料录入编辑管理";
    // Each handler keeps its own copy of the button pointer, as the loop variable changes with
    // every pass. The sender is noted as it arrives, which lets a test tell a key press (the
    // window) from a mouse click (the button).
    for (TToolButton *b : {button_add, button_edit, button_delete, button_cancel, button_find,
                           button_print, button_First})
      *qz::clickHandler(b) = [this, b](QObject *sender) {
        pressed << b->objectName();
        senders << sender;
      };
  }

  // The inherited save runs before the note is taken, so its effects on check mode and focus stay
  // in force for the tests that look at them.
  void button_saveClick(QObject *sender) override {
    TQZAppForm::button_saveClick(sender);
    pressed << "button_save";
    senders << sender;
  }

  TQZEdit *Edit1;
  // Stays false when FormCreate never ran, and also when it ran before the companion had its
  // database name, so a true value proves both the call and its order.
  bool createdAfterBase = false;
  // Grows in step with senders: the same index in both lists is the same press. Nothing here
  // empties them, so a test clears them before it counts afresh.
  QStringList pressed;
  QList<QObject *> senders;
};

class FormBaseTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    main_ = std::make_unique<QMainWindow>();
    main_->resize(1000, 700);
  }
  // The main window goes before the inherited teardown, taking its child widgets with it, also
  // when a failed ASSERT left a test early.
  void TearDown() override {
    main_.reset();
    ProgramDbTest::TearDown();
  }

  // A key pressed where the window's focus is.
  static void press(QWidget *form, int key) {
    // focusWidget() is null as long as nothing in the window has had the focus; the key then goes
    // to the window itself.
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, Qt::Key(key));
  }

  std::unique_ptr<QMainWindow> main_;
};

TEST_F(FormBaseTest, TheToolBarShowsItsButtonsWithCaptionsInOrder) {
  auto *form = TForm::Create<TToolWindow>(main_.get());
  const QStringList names = {"button_add",    "button_edit", "button_delete", "button_save",
                             "button_cancel", "button_find", "button_First",  "button_Prior",
                             "button_next",   "button_Last", "Button_Other",  "button_check",
                             "button_print",  "button_close"};
  const QStringList captions = {"增加F5",  "编辑F6", "删除F7",  "保存F8", "取消F9",
                                "查找F10", "头一条", "前一条 ", "下一条", "末一条",
                                "补充",    "确认",   "打印F11", "关闭F12"};
  QStringList shownNames, shownCaptions, hidden;
  for (TToolButton *b : form->ToolBar1->Buttons()) {
    shownNames << b->objectName();
    shownCaptions << b->text();
    // The window is not shown yet, so isVisible() would be false for every button. isHidden()
    // picks out just those that would stay away when the window appears.
    if (b->isHidden()) hidden << b->objectName();
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GE(b->minimumWidth(), 49);
  }
  EXPECT_EQ(shownNames, names);
  EXPECT_EQ(shownCaptions, captions);
  EXPECT_EQ(hidden, QStringList({"button_First", "button_Prior", "button_next", "button_Last",
                                 "Button_Other"}));
  EXPECT_EQ(qz::tag(form->button_check), 1);
  EXPECT_EQ(qz::tag(form->button_close), 1);
  EXPECT_TRUE(form->createdAfterBase);
  EXPECT_EQ(form->ProgramName, QString("档案资料录入编辑管理"));

  form->show();
  // The widths compared below are final only after the window has been shown and laid out.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->focusWidget(), form->ToolBar1);
  for (TToolButton *b : form->ToolBar1->Buttons()) {
    if (b->isHidden()) continue;
    // Each caption fits on its button.
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 4)
        << b->objectName().toStdString();
  }
  qz::test::grabToPng(form, "tool_window");
  form->Close();
}

TEST_F(FormBaseTest, FunctionKeysPressOnlyEnabledShownButtonsWithAHandler) {
  auto *form = TForm::Create<TToolWindow>(main_.get());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  struct Row {
    int key;
    QString button;  // the button the key presses, '' for none
  };
  // F3 and F4 are in the table to prove that a function key without a button here leaves the list
  // empty.
  const Row rows[] = {{Qt::Key_F5, "button_add"},
                      {Qt::Key_F6, "button_edit"},
                      {Qt::Key_F7, "button_delete"},
                      {Qt::Key_F8, "button_save"},
                      {Qt::Key_F9, "button_cancel"},
                      {Qt::Key_F10, "button_find"},
                      {Qt::Key_F11, "button_print"},
                      {Qt::Key_F3, ""},
                      {Qt::Key_F4, ""}};
  for (const Row &r : rows) {
    form->pressed.clear();
    form->senders.clear();
    press(form, r.key);
    // Comparing the whole list also catches a key that runs its handler twice or reaches a second
    // button.
    EXPECT_EQ(form->pressed, r.button.isEmpty() ? QStringList() : QStringList{r.button})
        << "key " << r.key;
    // A key runs the handler with the window as the sender.
    for (QObject *sender : form->senders) EXPECT_EQ(sender, form);
  }

  // Disabled or hidden buttons, and buttons without a handler, are not pressed.
  form->button_add->setEnabled(false);
  // Each key meets one reason to be ignored: F5 and F8 a disabled button, F6 a hidden one, F7 an
  // empty handler. F8 is needed beside F5 because saving goes through the override and not through
  // a recording handler.
  form->button_edit->hide();
  form->button_save->setEnabled(false);
  *qz::clickHandler(form->button_delete) = nullptr;
  form->pressed.clear();
  for (int key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8}) press(form, key);
  EXPECT_TRUE(form->pressed.isEmpty()) << form->pressed.join(",").toStdString();

  // A mouse click on a button gives the button as the sender.
  form->senders.clear();
  QTest::mouseClick(form->button_cancel, Qt::LeftButton);
  // This must stop the test on a wrong count, since the next line indexes the list.
  ASSERT_EQ(form->senders.size(), 1);
  EXPECT_EQ(form->senders[0], form->button_cancel);
  form->Close();
}

TEST_F(FormBaseTest, TheFunctionKeyStillReachesTheFocusedControl) {
  auto *form = TForm::Create<TToolWindow>(main_.get());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->Edit1->setFocus();
  int seen = 0;
  // Returning false lets the event travel on, so the counter watches the edit without changing
  // what the key does. A count of 1 shows that the key was neither swallowed nor delivered twice.
  struct Counter : QObject {
    int *seen;
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F5)
        ++*seen;
      return false;
    }
  } counter;
  counter.seen = &seen;
  form->Edit1->installEventFilter(&counter);
  press(form, Qt::Key_F5);
  EXPECT_EQ(form->pressed, QStringList{"button_add"});
  EXPECT_EQ(seen, 1);
  form->Close();
}

TEST_F(FormBaseTest, SaveLeavesTheEditorAndClearsCheckModeCheckSetsIt) {
  auto *form = TForm::Create<TToolWindow>(main_.get());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  form->button_check->show();
  QTest::mouseClick(form->button_check, Qt::LeftButton);
  EXPECT_TRUE(form->IsChecking);
  // The tool bar has the focus after the show, so it is moved to the edit first; otherwise the
  // last focus check would pass without the save doing anything.
  form->Edit1->setFocus();
  press(form, Qt::Key_F8);
  EXPECT_FALSE(form->IsChecking);
  EXPECT_EQ(form->focusWidget(), form->ToolBar1);
  form->Close();
}

TEST_F(FormBaseTest, CreationSetsTheDateFormatsAgainAndHandsTheSessionToTheCompanion) {
  qz::dates::DateSettings &dates = qz::dates::settings();
  // Every value differs from the one expected after creation, for example 50 against 70 for the
  // year window, so the checks pass only if creation really writes them.
  dates.separator = QLatin1Char('/');
  dates.shortDateFormat = "mm/dd/yyyy";
  dates.twoDigitYearWindow = 50;
  // Four distinct colours make a swapped assignment visible. They are set before the window is
  // created because the companion takes them over during creation.
  BrowseColor = 0x00112233;
  EditColor = 0x00445566;
  FocusColor = 0x00778899;
  LabelColor = 0x00AABBCC;
  auto *form = TForm::Create<TToolWindow>(main_.get());
  EXPECT_EQ(dates.separator, QLatin1Char('-'));
  EXPECT_EQ(dates.shortDateFormat, QString("yyyy-mm-dd"));
  EXPECT_EQ(dates.twoDigitYearWindow, 70);
  EXPECT_EQ(form->QZChild->DataBaseName, QString("QZVeltrumDataBase"));
  EXPECT_EQ(form->QZSetForm->DataBaseName, QString("QZVeltrumDataBase"));
  EXPECT_EQ(form->QZChild->Color, TColor(0x00112233));
  EXPECT_EQ(form->QZChild->EditColor, TColor(0x00445566));
  EXPECT_EQ(form->QZChild->ColorOnFocus, TColor(0x00778899));
  EXPECT_EQ(form->QZChild->LabelColor, TColor(0x00AABBCC));
  EXPECT_EQ(form->QZChild->Language, QString("GB"));
  EXPECT_FALSE(form->Rights.Add || form->Rights.Print || form->Rights.Verify);
  EXPECT_TRUE(form->MessageHook());
  EXPECT_FALSE(form->IsClosing);
  EXPECT_FALSE(TodayText.isEmpty());
  delete form;
}

TEST_F(FormBaseTest, ClosingFreesTheWindowAndEscapeDoesNotCloseIt) {
  // QPointer turns null when the window is destroyed, which lets the test tell a closed window
  // that still exists from a freed one.
  QPointer<TToolWindow> form = TForm::Create<TToolWindow>(main_.get());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_EQ(form->font().family(), QString("宋体"));
  EXPECT_EQ(form->font().pointSize(), 9);
  QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  press(form, Qt::Key_F12);
  // Closing hides and marks the window but does not delete it at once, so the handler that closed
  // it can still return into a living object.
  ASSERT_TRUE(form);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->IsClosing);
  EXPECT_FALSE(form->MessageHook());
  processEvents();
  // Qt's processEvents() does not carry out deferred deletions by itself, so they are delivered
  // explicitly here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(form);
}

// A window that polishes itself while it is being built, as a constructor that asks for its
// size does.
class TSelfPolishingWindow : public TToolWindow {
 public:
  explicit TSelfPolishingWindow(QWidget *owner) : TToolWindow(owner) { ensurePolished(); }
};

TEST_F(FormBaseTest, AWindowShownWithoutDoCreateRunsItsCreationAtTheShowOnly) {
  // Plain new skips the creation step of TForm::Create. The polish in the constructor must not
  // start it either, which the check before the show proves.
  auto *form = new TSelfPolishingWindow(main_.get());
  EXPECT_FALSE(form->Created());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  EXPECT_TRUE(form->Created());
  EXPECT_TRUE(form->createdAfterBase);
  EXPECT_EQ(form->ProgramGroupName, QString("档案管理"));
  // ... and the companion runs its show: the tool bar has the focus, F5 works.
  EXPECT_EQ(form->focusWidget(), form->ToolBar1);
  press(form, Qt::Key_F5);
  EXPECT_EQ(form->pressed, QStringList{"button_add"});
  // A single border: the window keeps its size.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  form->Close();
}

// Adds a menu and a tool bar whose actions carry the tags 100 and 200. Windows of the first group
// lock the actions tagged 100, those of the second group the ones tagged 200.
class MenuLockFormTest : public FormBaseTest {
 protected:
  void SetUp() override {
    FormBaseTest::SetUp();
    menuBar = new QMenuBar(main_.get());
    QMenu *data = menuBar->addMenu("档案");
    item100 = data->addAction("档案录入");
    qz::setTag(item100, 100);
    item200 = data->addAction("档案浏览");
    qz::setTag(item200, 200);
    toolBar = new QToolBar(main_.get());
    button100 = toolBar->addAction("录入");
    qz::setTag(button100, 100);
  }
  TToolWindow *open(bool secondGroup) {
    auto *form = TForm::Create<TToolWindow>(main_.get());
    // The group, menu and tool bar are set between creation and show, because the lock is taken at
    // the show and needs them by then.
    form->UseSecondMenuGroup = secondGroup;
    form->MainMenu = menuBar;
    form->MainToolBar = toolBar;
    form->show();
    return form;
  }
  // Delivers the deferred deletion at once, so the caller can check the menu right afterwards. The
  // pointer passed in is dangling after the return.
  static void close(TToolWindow *form) {
    QPointer<TToolWindow> alive(form);
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
  }

  // The menu bar and tool bar belong to the main window and are destroyed with it in TearDown;
  // each SetUp makes new ones.
  QMenuBar *menuBar;
  QToolBar *toolBar;
  QAction *item100, *item200, *button100;
};

TEST_F(MenuLockFormTest, TwoWindowsOfAGroupReleaseTheMenuOnlyWhenBothAreGone) {
  TToolWindow *first = open(false);
  EXPECT_FALSE(item100->isEnabled());
  EXPECT_FALSE(button100->isEnabled());
  EXPECT_TRUE(item200->isEnabled());
  TToolWindow *second = open(false);
  // The counter goes 1, 2 with the two shows, then 1 here and 0 at the second close. Only at 0 are
  // the items enabled again.
  close(first);
  EXPECT_FALSE(item100->isEnabled());
  close(second);
  EXPECT_TRUE(item100->isEnabled());
  EXPECT_TRUE(button100->isEnabled());
  EXPECT_EQ(MainMenuLockCount, 0);

  // The second group: its own items and counter.
  TToolWindow *browser = open(true);
  EXPECT_FALSE(item200->isEnabled());
  EXPECT_TRUE(item100->isEnabled());
  EXPECT_EQ(MainMenuLockCount2, 1);
  close(browser);
  EXPECT_TRUE(item200->isEnabled());
  EXPECT_EQ(MainMenuLockCount2, 0);
}

TEST_F(MenuLockFormTest, AWindowFreedWithoutClosingReleasesItsLock) {
  TToolWindow *form = open(false);
  EXPECT_FALSE(item100->isEnabled());
  // Deleting directly never passes through Close(), so the destruction itself has to give the lock
  // back.
  delete form;
  EXPECT_TRUE(item100->isEnabled());
  EXPECT_EQ(MainMenuLockCount, 0);
  // A window never shown locks nothing and releases nothing.
  auto *unshown = TForm::Create<TToolWindow>(main_.get());
  // With a menu assigned but no show, the counter must stay at 0; a release without a matching
  // lock would take it to -1.
  unshown->MainMenu = menuBar;
  delete unshown;
  EXPECT_EQ(MainMenuLockCount, 0);
  EXPECT_TRUE(item100->isEnabled());
}

}  // namespace
