// The data source's control pass: for each Tag of the conventions and each control class, what
// happens to the control while browsing, editing and inserting, in window, master and detail
// mode; the colours; the buttons each state and each rights flag enables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "library/QZEditUnit.h"
#include "library/QZLEditUnit.h"
#include "library/QZNDBGridUnit.h"
#include "platform/ui/Tag.h"
#include "tests/library/support/QueryTest.h"

namespace {

using qz::test::QueryTest;

enum class Mode { Window, Master, Detail };

QWidget *make(const QString &cls, QWidget *parent, TDataSource *source) {
  QWidget *w = nullptr;
  auto bind = [&](auto *control) {
    control->SetDataSource(source);
    control->SetDataField("USE_NAME");
    w = control;
  };
  if (cls == "TQZEdit") w = new TQZEdit(parent);
  if (cls == "TQZDBEdit") bind(new TQZDBEdit(parent));
  if (cls == "TQZDBComboBox") bind(new TQZDBComboBox(parent));
  if (cls == "TQZComboEdit") w = new TQZComboEdit(parent);
  if (cls == "TQZDBComboEdit") bind(new TQZDBComboEdit(parent));
  if (cls == "TQZLComboEdit") w = new TQZLComboEdit(parent);
  if (cls == "TQZLDBComboEdit") bind(new TQZLDBComboEdit(parent));
  if (cls == "TQZDBLookupListBox") bind(new TQZDBLookupListBox(parent));
  if (cls == "TQZDBLookupComboBox") bind(new TQZDBLookupComboBox(parent));
  if (cls == "TQZListBox") w = new TQZListBox(parent);
  if (cls == "TQZComboBox") w = new TQZComboBox(parent);
  if (cls == "QPushButton") w = new QPushButton(parent);
  if (cls == "TQZNDBGrid") w = new TQZNDBGrid(parent);
  return w;
}

// What the pass decides for a control: "r" read-only text, "e" enabled, "b" button enabled,
// each followed by 1 or 0 ("-" where the control has none).
QString seen(QWidget *w) {
  int ro = -1;
  int button = -1;
  if (auto *e = qobject_cast<TCustomEdit *>(w)) ro = e->ReadOnly();
  if (auto *e = qobject_cast<TDBEdit *>(w)) ro = e->ReadOnly();
  if (auto *b = qobject_cast<TDBComboBox *>(w)) ro = b->ReadOnly();
  if (auto *c = qobject_cast<ComboEditBase *>(w)) ro = c->GetReadOnly();
  if (auto *c = qobject_cast<TQZCustomComboEdit *>(w)) button = c->ButtonEnabled();
  if (auto *l = qobject_cast<TDBLookupListBox *>(w)) ro = l->ReadOnly();
  if (auto *l = qobject_cast<TDBLookupComboBox *>(w)) ro = l->ReadOnly();
  auto bit = [](int v) { return v < 0 ? QString("-") : QString::number(v); };
  return "r" + bit(ro) + "e" + bit(w->isEnabled()) + "b" + bit(button);
}

struct Row {
  const char *cls;
  int tag;
  const char *browse;
  const char *editing;  // the same while inserting
};

class TagTable : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    addUser("001", "张三");
    q = makeQuery("SYS_USER_TABLE", "UserQuery");
    ds = q->QZDS;
    ds->SetBrowseColor(0x111111);
    ds->SetEditColor(0x222222);
    ds->SetColorOnFocus(0x333333);
  }

  void run(Mode mode, const QList<Row> &table) {
    ds->IS_MASTER_CHANGE = mode == Mode::Master;
    ds->IS_DETAIL_CHANGE = mode == Mode::Detail;
    QList<QWidget *> controls;
    for (const Row &r : table) {
      QWidget *w = make(r.cls, window.get(), ds);
      ASSERT_NE(w, nullptr) << r.cls;
      qz::setTag(w, r.tag);
      controls << w;
    }
    q->OpenQuery();
    ds->Activate();
    auto check = [&](const char *state, auto expected) {
      for (int i = 0; i < table.size(); ++i)
        EXPECT_EQ(seen(controls[i]), QString(expected(table[i])))
            << table[i].cls << " tag " << table[i].tag << " " << state;
    };
    check("browse", [](const Row &r) { return r.browse; });
    q->EditRecord();
    check("edit", [](const Row &r) { return r.editing; });
    q->CancelRecord();
    check("browse again", [](const Row &r) { return r.browse; });
    q->AppendRecord();
    check("insert", [](const Row &r) { return r.editing; });
    q->CancelRecord();
    q->CloseQuery();
    check("closed", [](const Row &r) { return r.browse; });
  }

  TQZQuery *q = nullptr;
  TQZDataSource *ds = nullptr;
};

TEST_F(TagTable, WindowMode) {
  run(Mode::Window, {
                        // read-only while browsing, writable while editing
                        {"TQZEdit", 0, "r1e1b-", "r0e1b-"},
                        {"TQZDBEdit", 0, "r1e1b-", "r0e1b-"},
                        {"TQZDBComboBox", 0, "r1e1b-", "r0e1b-"},
                        {"TQZEdit", 500, "r1e1b-", "r0e1b-"},
                        // 2: always read-only
                        {"TQZEdit", 2, "r1e1b-", "r1e1b-"},
                        {"TQZDBEdit", 2, "r1e1b-", "r1e1b-"},
                        {"TQZDBComboBox", 2, "r1e1b-", "r1e1b-"},
                        // 3 and 4 lock the data edit only; 503 is an ordinary edit here
                        {"TQZDBEdit", 3, "r1e1b-", "r1e1b-"},
                        {"TQZDBEdit", 4, "r1e1b-", "r1e1b-"},
                        {"TQZEdit", 3, "r0e1b-", "r0e1b-"},
                        {"TQZDBEdit", 503, "r1e1b-", "r0e1b-"},
                        // 5 and 30: enabled only while browsing, nothing else
                        {"TQZEdit", 5, "r0e1b-", "r0e0b-"},
                        {"QPushButton", 30, "r-e1b-", "r-e0b-"},
                        {"TQZComboEdit", 5, "r0e1b1", "r0e0b0"},
                        {"QPushButton", 0, "r-e1b-", "r-e1b-"},
                        // 100: untouched
                        {"TQZEdit", 100, "r0e1b-", "r0e1b-"},
                        {"TQZComboEdit", 100, "r0e1b1", "r0e1b1"},
                        // edits with a button: the button while editing; 6 and 7 while browsing
                        {"TQZComboEdit", 0, "r1e1b0", "r0e1b1"},
                        {"TQZDBComboEdit", 0, "r1e1b0", "r0e1b1"},
                        {"TQZComboEdit", 2, "r1e1b0", "r1e1b1"},
                        {"TQZComboEdit", 6, "r1e1b1", "r0e1b0"},
                        {"TQZComboEdit", 7, "r1e1b1", "r1e1b0"},
                        {"TQZDBComboEdit", 7, "r1e1b1", "r1e1b0"},
                        {"TQZDBComboEdit", 6, "r1e1b1", "r0e1b0"},
                        // edits with a caption label
                        {"TQZLComboEdit", 0, "r1e1b-", "r0e1b-"},
                        {"TQZLComboEdit", 7, "r1e1b-", "r1e1b-"},
                        {"TQZLDBComboEdit", 0, "r1e1b-", "r0e1b-"},
                        {"TQZLDBComboEdit", 2, "r1e1b-", "r1e1b-"},
                        // lookup controls: 2 and 200 writable
                        {"TQZDBLookupListBox", 0, "r1e1b-", "r0e1b-"},
                        {"TQZDBLookupListBox", 2, "r0e1b-", "r0e1b-"},
                        {"TQZDBLookupListBox", 200, "r0e1b-", "r0e1b-"},
                        {"TQZDBLookupComboBox", 0, "r1e1b-", "r0e1b-"},
                        {"TQZDBLookupComboBox", 2, "r0e1b-", "r0e1b-"},
                        {"TQZDBLookupComboBox", 200, "r0e1b-", "r0e1b-"},
                        // lists and combo boxes: usable while browsing; 2 always
                        {"TQZListBox", 0, "r-e1b-", "r-e0b-"},
                        {"TQZListBox", 2, "r-e1b-", "r-e1b-"},
                        {"TQZComboBox", 0, "r-e1b-", "r-e0b-"},
                        {"TQZComboBox", 2, "r-e1b-", "r-e1b-"},
                        // grids: disabled while editing, unless tagged 1
                        {"TQZNDBGrid", 0, "r-e1b-", "r-e0b-"},
                        {"TQZNDBGrid", 1, "r-e1b-", "r-e1b-"},
                    });
}

TEST_F(TagTable, MasterMode) {
  run(Mode::Master, {
                        {"TQZEdit", 0, "r1e1b-", "r0e1b-"},
                        {"TQZEdit", 2, "r1e1b-", "r1e1b-"},
                        // detail controls are left alone, also their locks
                        {"TQZEdit", 500, "r0e1b-", "r0e1b-"},
                        {"TQZDBEdit", 503, "r0e1b-", "r0e1b-"},
                        {"TQZDBEdit", 3, "r1e1b-", "r1e1b-"},
                        // 5 is no browse-only tag here, but exempts the edits with a button
                        {"TQZEdit", 5, "r1e1b-", "r0e1b-"},
                        {"TQZComboEdit", 5, "r0e1b1", "r0e1b1"},
                        {"TQZDBComboEdit", 5, "r0e1b1", "r0e1b1"},
                        {"TQZLDBComboEdit", 5, "r0e1b-", "r0e1b-"},
                        // 100 is an ordinary master control
                        {"TQZEdit", 100, "r1e1b-", "r0e1b-"},
                        // 7: the data-aware edit keeps only the button rule
                        {"TQZDBComboEdit", 7, "r1e1b1", "r0e1b0"},
                        {"TQZComboEdit", 7, "r1e1b1", "r1e1b0"},
                        {"TQZLDBComboEdit", 7, "r1e1b-", "r0e1b-"},
                        {"TQZLComboEdit", 7, "r1e1b-", "r1e1b-"},
                        {"TQZDBLookupListBox", 2, "r0e1b-", "r0e1b-"},
                        // grids follow the state in every mode
                        {"TQZNDBGrid", 600, "r-e1b-", "r-e0b-"},
                        {"TQZNDBGrid", 1, "r-e1b-", "r-e1b-"},
                    });
}

TEST_F(TagTable, DetailMode) {
  run(Mode::Detail, {
                        {"TQZEdit", 0, "r0e1b-", "r0e1b-"},  // a master control: left alone
                        {"TQZDBEdit", 3, "r0e1b-", "r0e1b-"},
                        {"TQZEdit", 500, "r1e1b-", "r0e1b-"},
                        {"TQZEdit", 502, "r1e1b-", "r1e1b-"},
                        {"TQZEdit", 2, "r0e1b-", "r0e1b-"},
                        {"TQZDBEdit", 503, "r1e1b-", "r1e1b-"},
                        {"TQZDBEdit", 504, "r1e1b-", "r1e1b-"},
                        {"TQZComboEdit", 506, "r1e1b1", "r0e1b0"},
                        {"TQZComboEdit", 507, "r1e1b1", "r1e1b0"},
                        {"TQZDBComboEdit", 507, "r1e1b1", "r0e1b0"},
                        {"TQZDBComboEdit", 502, "r1e1b0", "r1e1b1"},
                        // the lookup list tagged 502 stays read-only in detail mode
                        {"TQZDBLookupListBox", 502, "r1e1b-", "r1e1b-"},
                        {"TQZDBLookupComboBox", 502, "r0e1b-", "r0e1b-"},
                        {"TQZListBox", 502, "r-e1b-", "r-e1b-"},
                        {"TQZComboBox", 500, "r-e1b-", "r-e0b-"},
                        {"TQZNDBGrid", 0, "r-e1b-", "r-e0b-"},
                    });
}

TEST_F(TagTable, ColoursByState) {
  auto *edit = new TQZEdit(window.get());
  auto *fixed = new TQZDBEdit(window.get());
  qz::setTag(fixed, 2);
  auto *untouched = new TQZEdit(window.get());
  qz::setTag(untouched, 100);
  untouched->SetColor(0x444444);
  untouched->NormalColor = 0x444444;
  auto *lockedEdit = new TQZDBEdit(window.get());
  qz::setTag(lockedEdit, 3);
  lockedEdit->SetColor(0x555555);
  q->OpenQuery();
  ds->Activate();
  struct Colours {
    TColor color, normal, focus;
    bool operator==(const Colours &) const = default;
  };
  auto of = [](auto *c) { return Colours{c->Color(), c->NormalColor, c->ColorOnFocus}; };
  const Colours browse{0x111111, 0x111111, 0x111111};
  const Colours editing{0x222222, 0x222222, 0x333333};
  EXPECT_TRUE(of(edit) == browse);
  EXPECT_TRUE(of(fixed) == browse);
  q->EditRecord();
  EXPECT_TRUE(of(edit) == editing);
  EXPECT_TRUE(of(fixed) == editing);  // read-only, yet in the editing colours
  EXPECT_EQ(untouched->Color(), 0x444444);
  EXPECT_EQ(lockedEdit->Color(), 0x555555);
  EXPECT_TRUE(lockedEdit->ReadOnly());
  EXPECT_EQ(lockedEdit->focusPolicy(), Qt::ClickFocus);  // out of the tab order
  q->CancelRecord();
  EXPECT_TRUE(of(edit) == browse);

  // With ActiveColor off nothing changes, but the window's own handler still runs.
  int windowCalls = 0;
  TQZDataSource other(window.get());
  other.SetDataSet(q);
  QObject *sender = &other;
  other.OnStateChange = [&](QObject *s) {
    ++windowCalls;
    sender = s;
  };
  other.Activate();  // runs the handler once, without a sender
  EXPECT_EQ(sender, nullptr);
  other.Activate();  // only the first call does anything
  EXPECT_EQ(windowCalls, 1);
  ds->SetActiveColor(false);
  q->EditRecord();
  EXPECT_TRUE(of(edit) == browse);
  EXPECT_TRUE(edit->ReadOnly());
  EXPECT_EQ(windowCalls, 2);
  EXPECT_EQ(sender, &other);
  q->CancelRecord();
  EXPECT_EQ(windowCalls, 3);
  EXPECT_FALSE(other.AutoEdit);
}

// The values the form companion sets by name.
TEST_F(TagTable, PropertiesByName) {
  EXPECT_TRUE(q->setProperty("SqlType", int(urAccess)));
  EXPECT_EQ(q->SqlType, urAccess);
  EXPECT_TRUE(q->setProperty("ColorOnFocus", 0x010203));
  EXPECT_EQ(q->ColorOnFocus, 0x010203);
  EXPECT_TRUE(ds->setProperty("BrowseColor", 0x040506));
  EXPECT_TRUE(ds->setProperty("EditColor", 0x070809));
  EXPECT_EQ(ds->BrowseColor(), 0x040506);
  EXPECT_EQ(ds->EditColor(), 0x070809);
  // The defaults of a new data source and dataset.
  TQZDataSource fresh;
  EXPECT_EQ(fresh.BrowseColor(), 14875896);
  EXPECT_EQ(fresh.EditColor(), 16777215);
  EXPECT_EQ(fresh.ColorOnFocus(), 0);
  EXPECT_FALSE(fresh.ActiveColor());
  EXPECT_FALSE(fresh.AutoEdit);
  CurrentSqlType = urStandard;
  TQZQuery dataset;
  EXPECT_EQ(dataset.SqlType, urStandard);  // the session's dialect, not another's
  // A new table name gives the plain SELECT; the same name leaves a window's text alone.
  dataset.SetTableName("SYS_USER_TABLE");
  EXPECT_EQ(dataset.SQLText(), "SELECT  *  FROM  SYS_USER_TABLE");
  dataset.SetSQLText("SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID");
  dataset.SetTableName("SYS_USER_TABLE");
  EXPECT_EQ(dataset.SQLText(), "SELECT * FROM SYS_USER_TABLE ORDER BY USE_ID");
}

class Buttons : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    addUser("001", "张三");
    q = makeQuery("SYS_USER_TABLE", "UserQuery");
    ds = q->QZDS;
    QPointer<QAbstractButton> *places[] = {
        &ds->ButtonNew,    &ds->ButtonAdd,     &ds->ButtonEdit,    &ds->ButtonPrint,
        &ds->ButtonCheck,  &ds->ButtonDelete,  &ds->ButtonCancel,  &ds->ButtonSave,
        &ds->ButtonFind,   &ds->ButtonPrior,   &ds->ButtonNext,    &ds->ButtonFirst,
        &ds->ButtonLast,   &ds->ButtonOther,   &ds->Button_Add,    &ds->Button_New,
        &ds->Button_Edit,  &ds->Button_Delete, &ds->Button_Find,   &ds->Button_Print,
        &ds->Button_Check, &ds->Button_Save,   &ds->Button_Cancel, &ds->Button_Close,
        &ds->Button_Prior, &ds->Button_Next,   &ds->Button_First,  &ds->Button_Last,
        &ds->SpeedButton1, &ds->SpeedButton2,  &ds->SpeedButton3,  &ds->SpeedButton4,
        &ds->SpeedButton5};
    const char *names[] = {
        "ButtonNew",    "ButtonAdd",    "ButtonEdit",    "ButtonPrint",  "ButtonCheck",
        "ButtonDelete", "ButtonCancel", "ButtonSave",    "ButtonFind",   "ButtonPrior",
        "ButtonNext",   "ButtonFirst",  "ButtonLast",    "ButtonOther",  "Button_Add",
        "Button_New",   "Button_Edit",  "Button_Delete", "Button_Find",  "Button_Print",
        "Button_Check", "Button_Save",  "Button_Cancel", "Button_Close", "Button_Prior",
        "Button_Next",  "Button_First", "Button_Last",   "SpeedButton1", "SpeedButton2",
        "SpeedButton3", "SpeedButton4", "SpeedButton5"};
    for (int i = 0; i < 33; ++i) {
      QAbstractButton *b = i < 14 ? static_cast<QAbstractButton *>(new QToolButton(window.get()))
                                  : static_cast<QAbstractButton *>(new QPushButton(window.get()));
      b->setObjectName(names[i]);
      *places[i] = b;
      all << b;
    }
  }
  // The names of the enabled buttons.
  QStringList enabled() const {
    QStringList out;
    for (QAbstractButton *b : all)
      if (b->isEnabled()) out << b->objectName();
    return out;
  }
  QStringList without(QStringList names, const QStringList &gone) const {
    for (const QString &g : gone) names.removeAll(g);
    return names;
  }

  TQZQuery *q = nullptr;
  TQZDataSource *ds = nullptr;
  QList<QAbstractButton *> all;
};

TEST_F(Buttons, EachStateAndEachRight) {
  const QStringList editing{"ButtonCancel", "ButtonSave", "Button_Save", "Button_Cancel"};
  QStringList browsing;
  for (QAbstractButton *b : all)
    if (!editing.contains(b->objectName())) browsing << b->objectName();

  // A closed dataset counts as browsing.
  ds->Activate();
  EXPECT_EQ(enabled(), browsing);
  q->OpenQuery();
  q->EditRecord();
  EXPECT_EQ(enabled(), editing);
  q->CancelRecord();
  EXPECT_EQ(enabled(), browsing);

  struct Right {
    bool TQZDataSource::*flag;
    QStringList buttons;
  };
  const Right rights[] = {
      {&TQZDataSource::RightAdd, {"ButtonNew", "ButtonAdd", "Button_Add", "Button_New"}},
      {&TQZDataSource::RightEdit, {"ButtonEdit", "Button_Edit"}},
      {&TQZDataSource::RightPrint, {"ButtonPrint", "Button_Print"}},
      {&TQZDataSource::RightCheck, {"ButtonCheck", "Button_Check"}},
      {&TQZDataSource::RightDelete, {"ButtonDelete", "Button_Delete"}},
  };
  for (const Right &r : rights) {
    ds->*r.flag = false;
    ds->ApplyRights();
    EXPECT_EQ(enabled(), without(browsing, r.buttons)) << r.buttons.join(",").toStdString();
    q->EditRecord();
    EXPECT_EQ(enabled(), editing);
    q->CancelRecord();
    EXPECT_EQ(enabled(), without(browsing, r.buttons));
    // Given back, the right takes effect at the next state change.
    ds->*r.flag = true;
    EXPECT_EQ(enabled(), without(browsing, r.buttons));
    q->AppendRecord();
    q->CancelRecord();
    EXPECT_EQ(enabled(), browsing);
  }

  // A right only disables: it never enables a button the state disabled.
  q->EditRecord();
  ds->ApplyRights();
  EXPECT_EQ(enabled(), editing);
  q->CancelRecord();

  // Buttons that went away are skipped.
  delete ds->ButtonAdd.data();
  all.removeAt(1);
  q->EditRecord();
  q->CancelRecord();
  EXPECT_EQ(enabled(), without(browsing, {"ButtonAdd"}));
}

// The controls the dataset itself finds by name when editing begins.
TEST_F(TagTable, TheActiveControl) {
  auto *first = new TQZDBEdit(window.get());
  first->setObjectName("NameEdit");
  first->SetDataSource(ds);
  first->SetDataField("USE_NAME");
  auto *skipped = new TQZEdit(window.get());
  skipped->setObjectName("Other");
  skipped->move(0, 30);
  window->resize(200, 80);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  q->ActiveControl = "NameEdit";
  q->ColorOnFocus = 0x00FF00;
  q->OpenQuery();
  ds->Activate();
  skipped->setFocus();
  q->EditRecord();
  EXPECT_EQ(QApplication::focusWidget(), first);
  EXPECT_EQ(first->Color(), 0x00FF00);  // marked after the data source coloured the rest
  EXPECT_EQ(first->NormalColor, ds->EditColor());
  q->CancelRecord();

  // A control tagged 5 does not take the focus; a batch neither focuses nor marks.
  qz::setTag(first, 5);
  skipped->setFocus();
  q->EditRecord();
  EXPECT_EQ(QApplication::focusWidget(), skipped);
  q->CancelRecord();
  qz::setTag(first, 0);
  q->BatchMode = true;
  first->SetColor(0x123456);
  q->EditRecord();
  EXPECT_EQ(QApplication::focusWidget(), skipped);
  EXPECT_EQ(first->Color(), 0x123456);
  q->CancelRecord();
  EXPECT_FALSE(q->BatchMode);
}

}  // namespace
