// The guarded page control's refusals and what it lets through, and the input-method
// component's rules by kind of control.
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include "library/FindFormDialogUnit.h"
#include "library/FindSimpleDialogUnit.h"
#include "library/QZEditUnit.h"
#include "library/QZFun.h"
#include "library/QZNDBGridUnit.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/InputMethods.h"
#include "platform/ui/Tag.h"
#include "shell/QZPageControlUnit.h"
#include "shell/QZSetFormUnit.h"
#include "tests/support/ProgramDbTest.h"

namespace {

using qz::test::ProgramDbTest;

// Puts a three-page control over two separate queries on the same empty table and tries to turn
// its pages by mouse, by key and from code. Once PrepareGuard has run, a user's page turn is
// checked first against the data sources and the master query, and only a turn that passes reaches
// the OnChanging handler set earlier. The tests count that handler's calls in kept to tell a
// refusal by the guard from one by the handler. Handlers must therefore be assigned before
// PrepareGuard, and a reply must be queued before each action that brings up a message.
class PageGuardTest : public ProgramDbTest {
 protected:
  void SetUp() override {
    ProgramDbTest::SetUp();
    db();
    window = std::make_unique<QWidget>();
    pages = new TQZPageControl(window.get());
    for (const char *caption : {"用户列表", "用户权限", "其他"})
      pages->addTab(new QLabel(QString::fromUtf8(caption)), QString::fromUtf8(caption));
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(pages);
    window->resize(400, 300);
    for (TQuery **q : {&users, &rights}) {
      *q = new TQuery(window.get());
      (*q)->DatabaseName = "QZVeltrumDataBase";
      (*q)->SetSQLText("SELECT * FROM SYS_ID_TABLE");
      (*q)->SetCachedUpdates(true);
      (*q)->Open();
    }
    usersSource = new TDataSource(window.get());
    usersSource->SetDataSet(users);
    rightsSource = new TDataSource(window.get());
    rightsSource->SetDataSet(rights);
    // The first and the last source slot are filled, so the tests cover both ends of the range;
    // the two queries can be put into insert state independently.
    pages->DataSource1 = usersSource;
    pages->DataSource7 = rightsSource;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The queries and sources are children of the window, so they are destroyed here, before the
    // base class tears down its own part.
    window.reset();
    ProgramDbTest::TearDown();
  }

  // Clicks the middle of the tab, so the turn takes the path of a user's click, unlike
  // setCurrentIndex, which the guard lets through.
  void clickTab(int index) {
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  std::unique_ptr<QWidget> window;
  TQZPageControl *pages;
  TQuery *users, *rights;
  TDataSource *usersSource, *rightsSource;
};

TEST_F(PageGuardTest, AnEditingDataSourceKeepsThePage) {
  int kept = 0;
  pages->OnChanging = [&](QObject *, bool &) { ++kept; };
  pages->PrepareGuard();
  EXPECT_EQ(pages->tabBar()->cursor().shape(), Qt::PointingHandCursor);
  users->Append();
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  clickTab(1);
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(users->State(), TDataSetState::dsInsert);  // nothing is cancelled
  // Ends the insert, so the refusals that follow can only come from the source in slot 7.
  users->Cancel();

  // Any of the seven sources, and the keys that turn pages, are guarded alike.
  rights->Append();
  // Each refused key shows its own message, so one reply is queued per key press. Both keys would
  // otherwise move from page 0 to page 1.
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  QTest::keyClick(pages, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages->currentIndex(), 0);
  responder().answer("必须先保存或取消新增的数据或修改后的数据", qz::mrOk);
  QTest::keyClick(pages->tabBar(), Qt::Key_Right);
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(kept, 0);
  rights->Cancel();

  // With nothing unsaved the handler kept from before decides.
  clickTab(2);
  EXPECT_EQ(pages->currentIndex(), 2);
  // The three refused turns never reached the handler; the one call comes from the click on the
  // third tab.
  EXPECT_EQ(kept, 1);
  responder().verifyAllUsed();
}

TEST_F(PageGuardTest, AnEmptyMasterKeepsTheFirstPageOnly) {
  int kept = 0;
  pages->OnChanging = [&](QObject *, bool &allow) {
    ++kept;
    allow = false;
  };
  pages->PrepareGuard();
  ASSERT_TRUE(users->IsEmpty());
  pages->QyMaster = users;
  responder().answer("没有主档数据记录，不能改变页面", qz::mrOk);
  clickTab(1);
  EXPECT_EQ(pages->currentIndex(), 0);

  // The window may turn the page itself; from another page the user may leave, without the
  // kept handler being asked.
  pages->setCurrentIndex(2);
  // The master is still empty and the handler would refuse, so arriving on page 1 shows that
  // neither was applied when leaving page 2.
  clickTab(1);
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(kept, 0);

  // A master with rows leaves the decision to the kept handler, which refuses here.
  ExecSql("QZVeltrumDataBase",
          "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES ('档案编号', '1')");
  // The query was opened before the row was inserted, so it is reopened to load it; until then
  // IsEmpty would still hold.
  users->Close();
  users->Open();
  ASSERT_FALSE(users->IsEmpty());
  clickTab(0);
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(kept, 1);
  responder().verifyAllUsed();
}

// The same unsaved insert that blocks a turn elsewhere has no effect here, because PrepareGuard
// was not called.
TEST_F(PageGuardTest, WithoutTheGuardPagesTurnFreely) {
  users->Append();
  clickTab(1);
  EXPECT_EQ(pages->currentIndex(), 1);
  users->Cancel();
}

// Builds one form holding text, number, date and list controls, a grid, two search dialogs and the
// component under test. The controls differ in edit type, tag and nesting, which are the
// properties the expected results depend on.
class ImeFormTest : public ProgramDbTest {
 protected:
  struct Control {
    QString name;
    QWidget *widget;
  };

  void SetUp() override {
    ProgramDbTest::SetUp();
    form = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(form.get());
    auto edit = [&](const char *name, TEditTypes type) {
      auto *e = new TQZEdit(form.get());
      e->setObjectName(name);
      e->EditType = type;
      layout->addWidget(e);
      return e;
    };
    text = edit("text", etString);
    number = edit("number", etInteger);
    money = edit("money", etFloat);
    date = edit("date", etDate);
    time = edit("time", etTime);
    phone = edit("phone", etPhone);
    kept = edit("kept", etString);
    // Tag 100 is set on one edit and on the panel, to show that it exempts the tagged control
    // itself and not its children.
    qz::setTag(kept, 100);
    panel = new QWidget(form.get());
    qz::setTag(panel, 100);
    layout->addWidget(panel);
    // The panel is the parent, not the form, so this edit is reached only if the search goes below
    // the form's direct children.
    onPanel = new TQZEdit(panel);
    combo = new TQZComboBox(form.get());
    list = new TQZListBox(form.get());
    lookup = new TQZDBLookupComboBox(form.get());
    dateCombo = new TQZComboBox(form.get());
    dateCombo->EditType = etDate;
    for (QWidget *w : std::initializer_list<QWidget *>{combo, list, lookup, dateCombo})
      layout->addWidget(w);
    // Given before ApplyImeName runs, so there is a name that could be overwritten.
    kept->SetImeName("表单里的输入法");
    grid = new TQZNDBGrid(form.get());
    layout->addWidget(grid);
    find = new TFindFormDialog(form.get());
    findSimple = new TFindSimpleFormDialog(form.get());
    setForm = new TQZSetForm(form.get());
  }
  void TearDown() override {
    // Deletes the controls, dialogs and component through their parent; the raw pointers of the
    // fixture are not to be used after this.
    form.reset();
    ProgramDbTest::TearDown();
  }

  std::unique_ptr<QWidget> form;
  TQZEdit *text, *number, *money, *date, *time, *phone, *kept, *onPanel;
  QWidget *panel;
  TQZComboBox *combo, *dateCombo;
  TQZListBox *list;
  TQZDBLookupComboBox *lookup;
  TQZNDBGrid *grid;
  TFindFormDialog *find;
  TFindSimpleFormDialog *findSimple;
  TQZSetForm *setForm;
};

TEST_F(ImeFormTest, TextControlsGetTheInputMethodNumbersAndDatesNone) {
  setForm->ApplyImeName("中文 - 拼音");
  for (TQZEdit *e : {text, onPanel}) {
    EXPECT_EQ(e->ImeName(), QString("中文 - 拼音")) << e->objectName().toStdString();
    EXPECT_TRUE(qz::ime::imeEnabled(e));
  }
  // For these types the name stays empty and input methods are off, while ImeMode keeps
  // imDontCare, so the mode alone does not show that they are disabled.
  for (TQZEdit *e : {number, money, date, time, phone}) {
    EXPECT_EQ(e->ImeName(), QString()) << e->objectName().toStdString();
    EXPECT_FALSE(qz::ime::imeEnabled(e));
    EXPECT_EQ(e->ImeMode, imDontCare);
  }
  EXPECT_EQ(combo->ImeName(), QString("中文 - 拼音"));
  // The edit type decides for combo boxes too: this one differs from combo only in being etDate.
  EXPECT_EQ(dateCombo->ImeName(), QString());
  EXPECT_EQ(list->ImeName(), QString("中文 - 拼音"));
  EXPECT_EQ(lookup->ImeName(), QString("中文 - 拼音"));
  // A control tagged 100 keeps what its window gave it; the panel tagged 100 is skipped, not
  // the edit on it.
  EXPECT_EQ(kept->ImeName(), QString("表单里的输入法"));
  // Grids never get one; the search dialogs keep it for their windows.
  EXPECT_FALSE(qz::ime::imeEnabled(grid));
  EXPECT_EQ(find->ImeName, QString("中文 - 拼音"));
  EXPECT_EQ(findSimple->ImeName, QString("中文 - 拼音"));

  // An empty choice clears the names: the desktop's current input method applies.
  setForm->ApplyImeName(QString());
  // The name is read as a Qt property because these controls have different classes and are
  // handled here as plain widgets. They all held a name from the first call, so an empty result
  // means it was cleared.
  for (QWidget *w : std::initializer_list<QWidget *>{text, onPanel, combo, list, lookup})
    EXPECT_EQ(w->property("ImeName").toString(), QString()) << w->metaObject()->className();
  EXPECT_EQ(kept->ImeName(), QString("表单里的输入法"));
}

}  // namespace
