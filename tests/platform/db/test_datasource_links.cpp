// Data sources and data links: what a control hears of its dataset (active, record, field,
// scroll, state), when it may start an edit, and how its pending text reaches the field.
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/DataSource.h"
#include "tests/platform/db/MemoryDataSet.h"

namespace {

using qz::test::MemoryDataSet;
using S = TDataSetState;

// A control bound to one field: it logs what its link tells it and keeps a text of its own.
struct Control {
  TFieldDataLink link;
  QStringList heard;
  QString text;
  explicit Control(TDataSource *source, const QString &field) {
    link.OnDataChange = [this] {
      heard << "data";
      TField *f = link.Field();
      text = f ? f->AsString() : QString();
    };
    link.OnEditingChange = [this] { heard << (link.Editing() ? "editing" : "browsing"); };
    link.OnActiveChange = [this] { heard << (link.Active() ? "active" : "inactive"); };
    link.OnUpdateData = [this] {
      heard << "update";
      link.Field()->SetAsString(text);
    };
    link.SetDataSource(source);
    link.SetFieldName(field);
  }
  void type(const QString &t) {
    if (link.Edit()) {
      text = t;
      link.Modified();
    }
  }
  QString take() {
    const QString s = heard.join(' ');
    heard.clear();
    return s;
  }
};

struct Links : ::testing::Test {
  MemoryDataSet ds;
  TDataSource source;
  void SetUp() override {
    ds.fill(3);
    ds.SetCachedUpdates(true);
    source.SetDataSet(&ds);
  }
};

TEST_F(Links, ControlsHearActiveRecordFieldAndState) {
  Control name(&source, "NAME");
  Control id(&source, "ID");
  EXPECT_EQ(name.link.Field(), nullptr);
  ds.Open();
  EXPECT_EQ(name.take(), "data active");
  EXPECT_EQ(name.text, "n1");
  EXPECT_EQ(name.link.Field(), ds.FieldByName("NAME"));

  ds.Next();
  EXPECT_EQ(name.take(), "data");  // scroll
  EXPECT_EQ(name.text, "n2");
  id.take();

  ds.Edit();
  EXPECT_EQ(name.take(), "editing data");
  ds.FieldByName("ID")->SetAsInteger(7);
  EXPECT_EQ(name.take(), "");  // another field's change
  EXPECT_EQ(id.take(), "editing data data");
  EXPECT_EQ(id.text, "7");
  ds.Post();
  EXPECT_EQ(name.take(), "browsing data");
  ds.Close();
  EXPECT_EQ(name.take(), "data inactive");
  EXPECT_EQ(name.text, "");

  // A field the dataset lacks: no field, nothing to modify.
  Control missing(&source, "NOPE");
  ds.Open();
  EXPECT_EQ(missing.link.Field(), nullptr);
  EXPECT_FALSE(missing.link.CanModify());
}

// The link starts an edit only when the data source's AutoEdit allows it, or the dataset is
// editing already; the program's own data source switches AutoEdit off.
TEST_F(Links, EditNeedsAutoEditOrAnEditInProgress) {
  Control name(&source, "NAME");
  ds.Open();
  source.AutoEdit = false;
  EXPECT_FALSE(name.link.Edit());
  EXPECT_EQ(ds.State(), S::dsBrowse);
  name.type("typed");
  EXPECT_FALSE(name.link.IsModified());

  ds.Edit();  // the window's own EditRecord
  EXPECT_TRUE(name.link.Edit());
  name.type("typed");
  EXPECT_TRUE(name.link.IsModified());
  ds.Cancel();

  source.AutoEdit = true;
  EXPECT_TRUE(name.link.Edit());
  EXPECT_EQ(ds.State(), S::dsEdit);
  ds.Cancel();

  name.link.ReadOnly = true;
  EXPECT_FALSE(name.link.Edit());
  name.link.ReadOnly = false;
  ds.FieldByName("NAME")->ReadOnly = true;
  EXPECT_FALSE(name.link.Edit());
  EXPECT_EQ(ds.State(), S::dsBrowse);
}

TEST_F(Links, PendingTextReachesTheFieldBeforePost) {
  Control name(&source, "NAME");
  Control id(&source, "ID");
  ds.Open();
  QString seenByBeforePost;
  ds.BeforePost = [&](TDataSet *d) { seenByBeforePost = d->FieldByName("NAME")->AsString(); };
  ds.Edit();
  name.type("typed");
  name.take();
  id.take();
  ds.Post();
  EXPECT_EQ(seenByBeforePost, "typed");
  // The control wrote the field without hearing of its own write; the unmodified control
  // wrote nothing.
  EXPECT_EQ(name.take(), "update browsing data");
  EXPECT_EQ(id.take(), "browsing data");
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "typed");

  // Reset forgets the typing and shows the field again.
  ds.Edit();
  name.type("other");
  name.link.Reset();
  EXPECT_FALSE(name.link.IsModified());
  EXPECT_EQ(name.text, "typed");
  // A refused value stays in the control, and the dataset stays editing.
  Control day(&source, "ID");
  day.type("abc");
  EXPECT_THROW(ds.Post(), EConvertError);
  EXPECT_EQ(ds.State(), S::dsEdit);
}

TEST_F(Links, StateHandlerRunsWhileControlsAreDisabled) {
  Control name(&source, "NAME");
  QStringList states;
  source.OnStateChange = [&](QObject *sender) {
    EXPECT_EQ(sender, &source);
    states << QString::number(int(source.State()));
  };
  // A window chains its own handler behind the one it found.
  auto previous = source.OnStateChange;
  QStringList window;
  source.OnStateChange = [&, previous](QObject *sender) {
    window << "window";
    previous(sender);
  };
  ds.Open();
  ds.DisableControls();
  ds.Edit();
  name.take();
  ds.Cancel();
  EXPECT_EQ(name.take(), "");  // the control hears nothing while disabled
  ds.EnableControls();
  EXPECT_EQ(name.take(), "data");
  const auto st = [](S s) { return QString::number(int(s)); };
  EXPECT_EQ(states,
            QStringList({st(S::dsOpening), st(S::dsBrowse), st(S::dsEdit), st(S::dsBrowse)}));
  EXPECT_EQ(window.size(), 4);
}

TEST_F(Links, DisabledSourcesAndLifetimes) {
  auto control = std::make_unique<Control>(&source, "NAME");
  ds.Open();
  control->take();
  source.SetEnabled(false);
  EXPECT_FALSE(control->link.Active());
  EXPECT_EQ(source.State(), S::dsInactive);
  ds.Next();
  EXPECT_EQ(control->take(), "data inactive");
  source.SetEnabled(true);
  EXPECT_EQ(control->take(), "data active");
  EXPECT_EQ(control->text, "n2");

  {
    auto other = std::make_unique<MemoryDataSet>();
    other->fill(1);
    other->Open();
    source.SetDataSet(other.get());
    EXPECT_EQ(control->text, "n1");
  }  // the dataset goes first
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(control->link.Active());

  auto gone = std::make_unique<TDataSource>();
  control->link.SetDataSource(gone.get());
  gone.reset();  // the source goes first
  EXPECT_EQ(control->link.DataSource(), nullptr);
}

}  // namespace
