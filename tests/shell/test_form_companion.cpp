// The form companion: where ShowChild puts a window, the Enter and arrow-key focus moves, the
// close guard over unsaved rows, the own OnShow run once, what is done when the window is freed,
// and the style given to the window's components.
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "library/QZEditUnit.h"
#include "library/QZLEditUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Tag.h"
#include "shell/QZChildUnit.h"
#include "shell/QZMainUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

// The sizes and the tag that go into the calculation, followed by the left and top expected from
// it.
struct PlaceRow {
  int mainHeight, mainClientWidth, formHeight, formWidth, tag;
  int left, top;
};

// The rows fit this rule: top is half the height difference plus 5, left is half the width
// difference less 1. For 600 by 800 and a form of 520 by 760 that gives 40 + 5 = 45 and 20 - 1 =
// 19. Halves round to the even number, top is at most 90 and left at least 2.
TEST(ChildFormPosition, CentredOverTheMainWindowWithinTheLimits) {
  const PlaceRow rows[] = {
      {600, 800, 520, 760, 0, 19, 45},    // plain centring
      {700, 1024, 500, 760, 0, 131, 90},  // the top stays at 90 at most
      {611, 800, 600, 760, 0, 19, 10},    // 10.5 → 10: halves go to the even number
      {613, 800, 600, 760, 0, 19, 12},    // 11.5 → 12
      {600, 765, 520, 760, 0, 2, 45},     // left 1.5 → 2
      {600, 767, 520, 760, 0, 2, 45},     // left 2.5 → 2
      {600, 769, 520, 760, 0, 4, 45},     // left 3.5 → 4
      {600, 771, 520, 760, 0, 4, 45},     // left 4.5 → 4
      {500, 800, 520, 760, 0, 19, -5},    // a form higher than the main window goes above it
      {500, 800, 531, 760, 0, 19, -10},   // -10.5 → -10
      {600, 700, 520, 760, 0, 2, 45},     // wider than the main window: left 2
      {600, 800, 520, 760, 10, -4, -4},   // a form tagged 10 sits at the corner
      {300, 300, 900, 900, 10, -4, -4},
  };
  // The calculation is static and takes plain numbers, so no window is needed. With tag 10 the
  // sizes have no effect, which the last two rows show with very different ones.
  for (const PlaceRow &r : rows) {
    EXPECT_EQ(TQZChild::ChildFormPosition(r.mainHeight, r.mainClientWidth, r.formHeight,
                                          r.formWidth, r.tag),
              QPoint(r.left, r.top))
        << r.mainHeight << " " << r.mainClientWidth << " " << r.formHeight << " " << r.formWidth;
  }
}

// A window as the form bases build it: the companion attached in its creation.
class TTestForm : public QWidget {
 public:
  // Qt::Window makes the form a window of its own although it has a parent. The companion is not
  // attached here: a test first adds its controls, handlers and settings and then calls Attach,
  // which works on what it finds at that moment.
  explicit TTestForm(QWidget *owner, const QString &databaseName = {})
      : QWidget(owner, Qt::Window) {
    QZChild = new TQZChild(this);
    QZChild->DataBaseName = databaseName;
    QZChild->Language = "GB";
  }
  TQZChild *QZChild;
};

class CompanionTest : public ProgramDbTest {
 protected:
  // The main window must be registered as the main form before companions can place a window over
  // it. TQZMain is owned by main_ and goes with it.
  void SetUp() override {
    ProgramDbTest::SetUp();
    main_ = std::make_unique<QMainWindow>();
    main_->resize(1000, 700);
    QZMain = new TQZMain(main_.get());
    qz::app::setMainForm(main_.get());
    QZMain->Start();
  }
  void TearDown() override {
    main_.reset();
    ProgramDbTest::TearDown();
  }
  std::unique_ptr<QMainWindow> main_;
  TQZMain *QZMain = nullptr;
};

TEST_F(CompanionTest, ShowChildPlacesAndShowsTheFormStayingOnTopUnlessTold) {
  TTestForm form(main_.get());
  form.resize(760, 500);
  form.QZChild->Attach();
  EXPECT_EQ(form.QZChild->ShowChild(ChildFormTop), &form);
  EXPECT_TRUE(form.isVisible());
  // The expected place comes from the tested calculation itself. What is checked here is which
  // measures go in: the height with the frame, but the width without it.
  EXPECT_EQ(form.pos(), TQZChild::ChildFormPosition(main_->frameGeometry().height(), main_->width(),
                                                    500, 760, 0));
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  TTestForm notOnTop(main_.get()), limitOne(main_.get()), corner(main_.get());
  notOnTop.QZChild->NotTopShow = true;
  qz::setTag(&corner, 10);
  // The three forms differ in one thing each: the NotTopShow switch, a limit of 1 instead of
  // ChildFormTop, and the tag 10. The first two lose the stay-on-top flag, the third goes to the
  // corner.
  for (TTestForm *f : {&notOnTop, &limitOne, &corner}) f->QZChild->Attach();
  notOnTop.QZChild->ShowChild(ChildFormTop);
  limitOne.QZChild->ShowChild(1);
  corner.QZChild->ShowChild(ChildFormTop);
  EXPECT_FALSE(notOnTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(limitOne.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(corner.pos(), QPoint(-4, -4));
}

TEST_F(CompanionTest, WithoutAMainWindowShowChildAnswersNothing) {
  // Takes back what SetUp registered. ShowChild then has no window to centre over and answers a
  // null pointer, so a caller must be ready for that.
  qz::app::setMainForm(nullptr);
  TTestForm form(nullptr);
  form.QZChild->Attach();
  EXPECT_EQ(form.QZChild->ShowChild(ChildFormTop), nullptr);
}

TEST_F(CompanionTest, ASecondCompanionOnOneFormIsRefused) {
  TTestForm form(main_.get());
  try {
    // The form already got its companion in its constructor, so this one is the second. The
    // refusal comes as an exception from the constructor.
    TQZChild second(&form);
    FAIL() << "no error";
  } catch (const EInvalidOperation &e) {
    EXPECT_EQ(e.Message, QString("TQZChild控件只能有一个"));
  }
}

class FocusTest : public CompanionTest {
 protected:
  // Builds one form with all kinds of controls. They are added in the order in which Tab visits
  // them: e1, e2, memo, grid, e3, dbMemo, e4, pick, button. The expected results in the tests
  // depend on this order.
  void SetUp() override {
    CompanionTest::SetUp();
    form_ = std::make_unique<TTestForm>(main_.get());
    auto *layout = new QVBoxLayout(form_.get());
    // The object name is what press() answers, so each control needs a name of its own.
    auto add = [&](QWidget *w, const char *name) {
      w->setObjectName(name);
      layout->addWidget(w);
      return w;
    };
    e1 = add(new QLineEdit, "e1");
    e2 = add(new QLineEdit, "e2");
    memo = static_cast<QPlainTextEdit *>(add(new QPlainTextEdit, "memo"));
    grid = add(new QTableView, "grid");
    e3 = add(new QLineEdit, "e3");
    dbMemo = static_cast<QPlainTextEdit *>(add(new TDBMemo, "dbMemo"));
    e4 = add(new QLineEdit, "e4");
    pick = static_cast<TQZEdit *>(add(new TQZEdit, "pick"));
    button = static_cast<TQZComboEdit *>(add(new TQZComboEdit, "button"));
    // Every key that reaches the form is noted. Setting the key to 0 tells the companion that the
    // form has used it up, and the control does not get it.
    form_->QZChild->OwnOnKeyDown = [this](int &key, Qt::KeyboardModifiers) {
      keysSeen << key;
      if (key == Qt::Key_F5) key = 0;  // the form takes F5 for itself
    };
    form_->QZChild->Attach();
    form_->show();
    // Focus and key presses need an active window.
    QApplication::setActiveWindow(form_.get());
  }
  // The form is also a child of the main window. It must be freed first, or the main window would
  // delete it and form_ would delete it a second time.
  void TearDown() override {
    form_.reset();
    CompanionTest::TearDown();
  }
  // Presses a key in the control that has the focus; answers the control that has it then.
  QString press(QWidget *start, Qt::Key key) {
    // Each call sets its own starting point, so the rows of a table do not depend on one another.
    // The answer is empty if no control has the focus afterwards.
    start->setFocus();
    QTest::keyClick(form_->focusWidget(), key);
    return form_->focusWidget() ? form_->focusWidget()->objectName() : QString();
  }

  std::unique_ptr<TTestForm> form_;
  QWidget *e1, *e2, *grid, *e3, *e4;
  TQZEdit *pick;
  TQZComboEdit *button;
  QPlainTextEdit *memo, *dbMemo;
  QList<int> keysSeen;
};

TEST_F(FocusTest, EnterAndTheArrowsMoveAlongTheTabOrderExceptWhereTheyBelongToTheControl) {
  // The plain memo and the grid keep the arrows for themselves but let Enter move on, while
  // TDBMemo keeps Enter as well. Left is no moving key. The order is a ring: Up from e1 ends at
  // button and Down from button at e1.
  struct Row {
    QWidget *start;
    Qt::Key key;
    const char *expected;
  } rows[] = {
      {e1, Qt::Key_Return, "e2"},       {e1, Qt::Key_Enter, "e2"},
      {e2, Qt::Key_Down, "memo"},       {e2, Qt::Key_Up, "e1"},
      {e1, Qt::Key_Up, "button"},  // around the end
      {memo, Qt::Key_Down, "memo"},     {memo, Qt::Key_Up, "memo"},
      {memo, Qt::Key_Return, "grid"},   {grid, Qt::Key_Down, "grid"},
      {grid, Qt::Key_Up, "grid"},       {grid, Qt::Key_Return, "e3"},
      {e3, Qt::Key_Up, "grid"},         {dbMemo, Qt::Key_Return, "dbMemo"},
      {dbMemo, Qt::Key_Down, "dbMemo"}, {e4, Qt::Key_Down, "pick"},
      {button, Qt::Key_Down, "e1"},     {e1, Qt::Key_Left, "e1"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(press(r.start, r.key), QString(r.expected))
        << r.start->objectName().toStdString() << " key " << r.key;
  // The Enter that moved on from the memo did not also reach it.
  EXPECT_EQ(memo->toPlainText(), QString());
}

TEST_F(FocusTest, AnOnSelectHandlerThatSetsTheFlagKeepsTheFocusInTheEdit) {
  EXPECT_EQ(press(pick, Qt::Key_Return), QString("button"));  // no handler: the focus moves
  bool keep = true;
  int calls = 0;
  pick->OnSelect = [&](bool &value) {
    ++calls;
    EXPECT_FALSE(value);  // the flag starts false
    value = keep;
  };
  // The copied handler still refers to the same keep and calls, so one switch and one counter
  // serve both controls.
  button->OnSelect = pick->OnSelect;
  EXPECT_EQ(press(pick, Qt::Key_Return), QString("pick"));
  EXPECT_EQ(press(button, Qt::Key_Return), QString("button"));
  keep = false;
  EXPECT_EQ(press(pick, Qt::Key_Return), QString("button"));
  EXPECT_EQ(press(pick, Qt::Key_Down), QString("button"));  // only Enter selects
  // Enter in pick, Enter in button and Enter in pick again with keep off make three. The first
  // Enter came before the handler was set, and Down does not call it.
  EXPECT_EQ(calls, 3);
}

TEST_F(FocusTest, TheSwitchesTurnTheMovesOffAndTheFormStillSeesEveryKey) {
  form_->QZChild->Options = moEnter;
  EXPECT_EQ(press(e1, Qt::Key_Down), QString("e1"));
  EXPECT_EQ(press(e1, Qt::Key_Return), QString("e2"));
  form_->QZChild->Options = moUpDn;
  EXPECT_EQ(press(e1, Qt::Key_Return), QString("e1"));
  EXPECT_EQ(press(e1, Qt::Key_Down), QString("e2"));
  form_->QZChild->Options = moEnter | moUpDn;
  // EnterMove turns off both kinds of move, even though Options still allows them.
  form_->QZChild->EnterMove = false;
  EXPECT_EQ(press(e1, Qt::Key_Return), QString("e1"));
  EXPECT_EQ(press(e1, Qt::Key_Down), QString("e1"));
  // Each key reached the form once, moves or not.
  EXPECT_EQ(keysSeen, (QList<int>{Qt::Key_Down, Qt::Key_Return, Qt::Key_Return, Qt::Key_Down,
                                  Qt::Key_Return, Qt::Key_Down}));

  // A key the form takes for itself does not reach the control.
  keysSeen.clear();
  e1->setFocus();
  QTest::keyClicks(e1, "ab");
  QTest::keyClick(e1, Qt::Key_F5);
  EXPECT_EQ(static_cast<QLineEdit *>(e1)->text(), QString("ab"));
  // F5 is noted although it never reached the edit: the form sees a key first and then decides
  // about it.
  EXPECT_EQ(keysSeen, (QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_F5}));
}

TEST_F(FocusTest, AWindowOpenedByAKeyDoesNotMakeThatKeyComeAgain) {
  // F6 opens another window with its own companion while the key is being handled, as a
  // record editor is opened from a list.
  std::unique_ptr<TTestForm> opened;
  int opening = 0;
  // Replaces the fixture's handler for this test. The second window is attached and freed again
  // while F6 is still being handled, so a companion comes and goes in the middle of the key's
  // delivery.
  form_->QZChild->OwnOnKeyDown = [&](int &key, Qt::KeyboardModifiers) {
    keysSeen << key;
    if (key != Qt::Key_F6) return;
    ++opening;
    opened = std::make_unique<TTestForm>(main_.get());
    opened->QZChild->Attach();
    opened.reset();
  };
  e1->setFocus();
  QTest::keyClick(e1, Qt::Key_F6);
  QTest::keyClick(e1, Qt::Key_F7);
  // One F6 must open one window. A key delivered twice would show as a count of 2 and as a second
  // F6 in the list.
  EXPECT_EQ(opening, 1);
  EXPECT_EQ(keysSeen, (QList<int>{Qt::Key_F6, Qt::Key_F7}));
  // The companions that come and go leave the form's own keys with it.
  EXPECT_EQ(press(e1, Qt::Key_Return), QString("e2"));
}

TEST_F(FocusTest, APressDeliveredASecondTimeActsOnce) {
  e1->setFocus();
  // Builds the event by hand because the time stamp decides this test. The stamp has to be set
  // before the event is sent.
  auto deliver = [this](int key, const QString &text, quint64 time) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    press.setTimestamp(time);
    QApplication::sendEvent(e1, &press);
  };
  // The same press again (as the window system may hand it over once a modal window it opened
  // has closed) reaches neither the form nor the control.
  deliver(Qt::Key_A, "a", 5000);
  // A press counts as a repeat when key and time are both the same. The second A at 5000 is
  // dropped, F6 at 5000 is another key and passes, and A at 5040 is a new press. The edit
  // therefore holds "aa" and not "aaa".
  deliver(Qt::Key_A, "a", 5000);
  deliver(Qt::Key_F6, QString(), 5000);
  deliver(Qt::Key_A, "a", 5040);
  EXPECT_EQ(keysSeen, (QList<int>{Qt::Key_A, Qt::Key_F6, Qt::Key_A}));
  EXPECT_EQ(static_cast<QLineEdit *>(e1)->text(), QString("aa"));
  // Presses made without a time are each their own.
  keysSeen.clear();
  // A time of 0 means that there is none, so two such presses are not taken for one.
  deliver(Qt::Key_B, "b", 0);
  deliver(Qt::Key_B, "b", 0);
  EXPECT_EQ(keysSeen, (QList<int>{Qt::Key_B, Qt::Key_B}));
}

TEST_F(CompanionTest, TheArrowThatMovesTheFocusDoesNotAlsoChangeTheControlItLeft) {
  TTestForm form(main_.get());
  auto *layout = new QVBoxLayout(&form);
  auto *combo = new TQZComboBox;
  combo->addItems({"是", "否"});
  auto *next = new TQZEdit;
  layout->addWidget(combo);
  layout->addWidget(next);
  form.QZChild->Attach();
  form.show();
  QApplication::setActiveWindow(&form);
  combo->setFocus();
  // A combo box would normally go from the first entry to the second on Down. Here the key is used
  // up by the focus move, so the index stays at 0.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(form.focusWidget(), next);
  EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(FocusTest, HiddenAndDisabledControlsAreSkipped) {
  // The next two controls in the order cannot take the focus, one disabled and one hidden, so
  // Enter goes on to the third.
  e2->setEnabled(false);
  memo->hide();
  EXPECT_EQ(press(e1, Qt::Key_Return), QString("grid"));
}

TEST_F(FocusTest, AMoveOrderStepsThroughItsControlsAlsoWhereTabDoesNotStop) {
  // Controls that Tab passes over, listed out of the layout's order.
  for (QWidget *w : {e1, e3, e4}) w->setFocusPolicy(Qt::ClickFocus);
  // The list is a ring of its own: e4, e1, e3 and back to e4. It needs no Tab focus and ignores
  // the order of the layout.
  form_->QZChild->MoveOrder = {e4, e1, e3};
  struct Row {
    QWidget *start;
    Qt::Key key;
    const char *expected;
  } rows[] = {
      {e4, Qt::Key_Return, "e1"},
      {e1, Qt::Key_Down, "e3"},
      {e3, Qt::Key_Return, "e4"},
      {e4, Qt::Key_Up, "e3"},
      {e1, Qt::Key_Up, "e4"},
      {e2, Qt::Key_Return, "memo"},  // not listed: the tab order, which skips e3
      {memo, Qt::Key_Return, "grid"},
      {grid, Qt::Key_Return, "dbMemo"},
  };
  for (const Row &r : rows)
    EXPECT_EQ(press(r.start, r.key), QString(r.expected))
        << r.start->objectName().toStdString() << " key " << r.key;
  // A listed control that is disabled, hidden or gone is passed over.
  e1->setEnabled(false);
  // With e1 disabled, the step from e4 skips it and lands on e3. With e3 hidden instead, the step
  // from e1 wraps round to e4.
  EXPECT_EQ(press(e4, Qt::Key_Return), QString("e3"));
  e1->setEnabled(true);
  e3->hide();
  EXPECT_EQ(press(e1, Qt::Key_Return), QString("e4"));
  // The control is freed while it is still in the list, so the companion must not touch a dead
  // entry. The test's own pointer is cleared for the same reason.
  delete e1;
  e1 = nullptr;
  EXPECT_EQ(press(e4, Qt::Key_Return), QString("pick"));  // none left: the tab order
  // An OnSelect that keeps the focus still holds.
  form_->QZChild->MoveOrder << pick;
  pick->OnSelect = [](bool &keep) { keep = true; };
  EXPECT_EQ(press(pick, Qt::Key_Return), QString("pick"));
  // pick is now the last entry of the list, and e4 is the only other one that can take the focus.
  // Down goes there in spite of the handler, which is asked only for Enter.
  EXPECT_EQ(press(pick, Qt::Key_Down), QString("e4"));
}

TEST_F(CompanionTest, ARestoreTopPutsTheRestoredWindowAtThatTop) {
  TTestForm form(main_.get());
  form.QZChild->Attach();
  form.resize(300, 200);
  form.move(100, 300);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Without one the window stays where it was.
  QWindowStateChangeEvent fromMinimised(Qt::WindowMinimized);
  // The event carries the state before the change. The form itself is in its normal state, so this
  // looks like a window coming back from being minimised.
  QApplication::sendEvent(&form, &fromMinimised);
  EXPECT_EQ(form.y(), 300);
  form.QZChild->RestoreTop = 160;
  QWindowStateChangeEvent unchanged(Qt::WindowNoState);
  // The old state is not minimised, so this is no restore and the top stays at 300 although
  // RestoreTop is set.
  QApplication::sendEvent(&form, &unchanged);
  EXPECT_EQ(form.y(), 300);
  QApplication::sendEvent(&form, &fromMinimised);
  EXPECT_EQ(form.y(), 160);
  // Only the top is changed; the window keeps its left edge.
  EXPECT_EQ(form.x(), 100);
}

class CloseGuardTest : public CompanionTest {
 protected:
  // The query belongs to the form, so the companion can find it there. Its database name is left
  // unset: the companion gives it in Attach, and the query can be opened only after that.
  TQuery *queryOn(QWidget *form, int tag) {
    auto *query = new TQuery(form);
    qz::setTag(query, tag);
    query->SetSQLText("SELECT * FROM SYS_ID_TABLE");
    query->SetCachedUpdates(true);
    return query;
  }
};

TEST_F(CloseGuardTest, AnUnsavedRowOfADatasetTaggedZeroKeepsTheFormOpen) {
  db();
  auto *form = new TTestForm(main_.get(), "QZVeltrumDataBase");
  TQuery *master = queryOn(form, 0);
  TQuery *lookup = queryOn(form, 1);
  int ownCloseQueries = 0;
  // Counts how often the form's own handler is asked. It must stay at 0 while the guard over
  // unsaved rows refuses, because the guard comes first.
  form->QZChild->OwnOnCloseQuery = [&](bool &) { ++ownCloseQueries; };
  form->QZChild->Attach();
  EXPECT_EQ(master->DatabaseName, QString("QZVeltrumDataBase"));  // given by the companion
  master->Open();
  lookup->Open();
  QWidget *handle = form->QZChild->ShowChild(ChildFormTop);
  QZMain->AddChild("TestForm", handle, {}, "测试");
  processEvents();

  // A dataset tagged otherwise may hold unsaved rows.
  lookup->Append();
  // Both queries now hold an unsaved row. Only the one tagged 0 stops the close, as the last
  // attempt shows: it succeeds while lookup is still inserting.
  master->Append();
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  EXPECT_FALSE(form->close());
  EXPECT_EQ(ownCloseQueries, 0);
  EXPECT_EQ(master->State(), TDataSetState::dsInsert);  // the row is still there to be saved
  processEvents();
  EXPECT_EQ(QZMain->Children().size(), 1);

  master->Cancel();
  // The first attempt met a new row, this one meets a changed row. The guard treats both the same
  // way.
  master->Edit();
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  EXPECT_FALSE(form->close());
  master->Cancel();

  EXPECT_TRUE(form->close());
  EXPECT_EQ(ownCloseQueries, 1);
  EXPECT_EQ(form->QZChild->Handle(), nullptr);
  // The main window's list is looked at only after the pending events have run.
  processEvents();
  EXPECT_TRUE(QZMain->Children().isEmpty());
  // This form does not free itself on close, so the test has to.
  delete form;
}

TEST_F(CloseGuardTest, TheFormsOwnCloseQueryMayStillRefuse) {
  auto *form = new TTestForm(main_.get());
  bool allow = false;
  form->QZChild->OwnOnCloseQuery = [&](bool &canClose) { canClose = allow; };
  form->QZChild->Attach();
  QWidget *handle = form->QZChild->ShowChild(ChildFormTop);
  QZMain->AddChild("TestForm", handle, {}, "测试");
  // With no dataset in the way the form's own handler decides. After its refusal the form keeps
  // its handle and its place in the main window's list, and once it allows the close both are
  // given up.
  EXPECT_FALSE(form->close());
  processEvents();
  EXPECT_EQ(QZMain->Children().size(), 1);
  EXPECT_EQ(form->QZChild->Handle(), form);
  allow = true;
  EXPECT_TRUE(form->close());
  processEvents();
  EXPECT_TRUE(QZMain->Children().isEmpty());
  delete form;
}

// A grid as the companion meets it: it stores its layout through SaveLayout.
class LayoutGrid : public QTableView {
  Q_OBJECT

 public:
  using QTableView::QTableView;
  // Q_INVOKABLE lets the method be called by its name without knowing this class. It writes down
  // the call with the grid's name, and does nothing while no log is set.
  Q_INVOKABLE void SaveLayout() {
    if (log) *log << "layout " + objectName();
  }
  // Not owned; the list must live longer than the grid, which writes to it while its form is being
  // freed.
  QStringList *log = nullptr;
};

TEST_F(CloseGuardTest, FreeingTheFormClosesItsDatasetsStoresTheLayoutsThenRunsItsOwnHandler) {
  db();
  QStringList log;
  auto *form = new TTestForm(main_.get(), "QZVeltrumDataBase");
  form->setAttribute(Qt::WA_DeleteOnClose);
  TQuery *query = queryOn(form, 0);
  auto *grid = new LayoutGrid(form);
  grid->setObjectName("DBGrid1");
  grid->log = &log;
  // Reads the query inside the handler, so the query object must still exist then although it is
  // already closed. This fixes the order: close the datasets, store the layouts, run the handler,
  // and only then free the components.
  form->QZChild->OwnOnDestroy = [&] {
    log << QString("own destroy, query %1").arg(query->Active() ? "open" : "closed");
  };
  form->QZChild->Attach();
  query->Open();
  form->show();
  EXPECT_TRUE(form->close());
  processEvents();  // the window frees itself
  EXPECT_EQ(log, (QStringList{"layout DBGrid1", "own destroy, query closed"}));
}

TEST_F(CompanionTest, TheFormsOwnShowRunsOnlyAtTheFirstShowOfTheInstance) {
  int shows = 0;
  auto makeForm = [&] {
    auto form = std::make_unique<TTestForm>(main_.get());
    form->QZChild->OwnOnShow = [&] { ++shows; };
    form->QZChild->Attach();
    return form;
  };
  auto popup = makeForm();
  popup->show();
  popup->hide();
  popup->show();
  popup->showMinimized();
  popup->showNormal();
  // Showing again after hiding and coming back from minimised are not first shows. The count
  // belongs to the form object, so a second form below raises it to 2.
  EXPECT_EQ(shows, 1);
  auto another = makeForm();
  another->show();
  EXPECT_EQ(shows, 2);
}

TEST_F(CompanionTest, MinimisingWithMainMenuChangeShowsTheMainBarsAgain) {
  auto *bar = main_->addToolBar("ToolBar1");
  // The main window must be visible, or the tool bar could not count as visible at the end
  // whatever the companion does.
  main_->show();
  bar->hide();
  TTestForm form(main_.get());
  form.QZChild->MainMenuChange = true;
  form.QZChild->Attach();
  form.QZChild->ShowChild(ChildFormTop);
  form.showMinimized();
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(CompanionTest, TheStyleGivesDatabaseFontsAndColours) {
  TTestForm form(main_.get(), "QZVeltrumDataBase");
  // All colours and the controls are in place before Attach, which applies the style once to what
  // is there.
  form.QZChild->Color = 15858430;
  auto *label = new QLabel("档案编号", &form);
  auto *tagged = new QLabel("标题", &form);
  // A label with this tag keeps the font it was given, 16 points here, while untagged labels get
  // 9.
  qz::setTag(tagged, 5);
  tagged->setFont(QFont("宋体", 16));
  auto *panel = new QFrame(&form);
  auto *inPanel = new QLabel("备注", new QGroupBox(panel));  // through the containers
  auto *tree = new QTreeView(&form);
  auto *query = new TQuery(&form);
  form.QZChild->LabelColor = 12058046;
  form.QZChild->EditColor = 16645614;
  form.QZChild->ColorOnFocus = 16316359;
  auto *plain = new TQZEdit(&form);
  auto *locked = new TQZEdit(&form);
  // The tag of an edit picks its colours: 0 takes Color, 3 takes LabelColor, and 100 takes
  // EditColor, with ColorOnFocus while it has the focus. Tag 10 is about the font, which then
  // stays as it was set.
  qz::setTag(locked, 3);
  auto *writable = new TQZEdit(&form);
  qz::setTag(writable, 100);
  auto *ownFont = new TQZEdit(&form);
  qz::setTag(ownFont, 10);
  ownFont->setFont(QFont("宋体", 14));
  auto *combo = new TQZComboBox(&form);
  qz::setTag(combo, 100);
  auto *captioned = new TQZLComboEdit(&form);
  auto *captionedOwnFont = new TQZLComboEdit(&form);
  qz::setTag(captionedOwnFont, 10);
  captionedOwnFont->SetButtonFont(QFont("宋体", 13));
  form.QZChild->Attach();
  EXPECT_EQ(captioned->ButtonFont().pointSize(), 10);
  EXPECT_EQ(captioned->Color(), 15858430);
  EXPECT_EQ(captionedOwnFont->ButtonFont().pointSize(), 13);
  struct ColourRow {
    TQZEdit *edit;
    TColor focus, normal, color;
  } colours[] = {{plain, 15858430, 15858430, 15858430},
                 {locked, 12058046, 12058046, 12058046},
                 {writable, 16316359, 16645614, 16645614}};
  for (const ColourRow &r : colours) {
    EXPECT_EQ(r.edit->ColorOnFocus, r.focus);
    EXPECT_EQ(r.edit->NormalColor, r.normal);
    EXPECT_EQ(r.edit->Color(), r.color);
  }
  EXPECT_EQ(combo->NormalColor, 16645614);
  EXPECT_EQ(combo->ColorOnFocus, 16316359);
  EXPECT_EQ(plain->font().pointSize(), 10);
  EXPECT_EQ(ownFont->font().pointSize(), 14);
  EXPECT_EQ(query->DatabaseName, QString("QZVeltrumDataBase"));
  EXPECT_EQ(label->font().family(), QString("宋体"));
  EXPECT_EQ(label->font().pointSize(), 9);
  EXPECT_EQ(tagged->font().pointSize(), 16);
  EXPECT_EQ(inPanel->font().pointSize(), 9);
  EXPECT_EQ(tree->font().pointSize(), 10);
  // The colour number holds blue in the high byte and red in the low one. 15858430 is 241 * 65536
  // + 250 * 256 + 254, so red is 254, green 250 and blue 241.
  EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(254, 250, 241));

  TTestForm big5(main_.get());
  // The language decides the font of the labels: another family and 10 points, where GB gives 9.
  big5.QZChild->Language = "BIG5";
  auto *other = new QLabel("檔案", &big5);
  big5.QZChild->Attach();
  EXPECT_EQ(other->font().family(), QString("新細明體"));
  EXPECT_EQ(other->font().pointSize(), 10);
}

}  // namespace

#include "test_form_companion.moc"
