// The dataset core over rows in memory: event order, handlers that refuse, navigation,
// bookmarks across disabled controls, Locate, and cached updates with their error handler.
#include <gtest/gtest.h>

#include "platform/db/DataSource.h"
#include "tests/platform/db/MemoryDataSet.h"
#include "tests/support/core/LogCapture.h"

namespace {

using qz::test::EventLog;
using qz::test::MemoryDataSet;
using S = TDataSetState;

// Walks the whole dataset from the first row and leaves it at Eof, so callers that need a certain
// row afterwards must move there again. A null name comes out as an empty string.
QStringList names(TDataSet &ds) {
  QStringList out;
  ds.First();
  while (!ds.Eof()) {
    out << ds.FieldByName("NAME")->AsString();
    ds.Next();
  }
  return out;
}

// The orders in which the VCL's dataset fires its events; windows chain their handlers on them.
TEST(DataSetEvents, FireInTheVclOrder) {
  MemoryDataSet ds;
  ds.fill(3);
  // With cached updates on, the posts and the delete below stay in memory and no write comes into
  // play.
  ds.SetCachedUpdates(true);
  EventLog log;
  log.attach(ds);

  ds.Open();
  // Taking the log also empties it, so each comparison sees only the events since the one before.
  EXPECT_EQ(log.take(), "BeforeOpen AfterOpen AfterScroll");

  struct Step {
    const char *what;
    std::function<void()> run;
    const char *events;
  };
  // The steps share one dataset, so each starts where the last one ended and their order matters.
  // Last sets Eof at once, so a Next after it fires BeforeScroll alone. Reaching the last row by
  // Next does not set Eof: the following Next finds the end and still fires AfterScroll, and only
  // the one after that stops at BeforeScroll.
  const Step steps[] = {
      {"next", [&] { ds.Next(); }, "BeforeScroll AfterScroll"},
      {"append", [&] { ds.Append(); },
       "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"},
      {"post",
       [&] {
         ds.FieldByName("ID")->SetAsInteger(9);
         ds.Post();
       },
       "BeforePost AfterPost"},
      {"edit", [&] { ds.Edit(); }, "BeforeEdit AfterEdit"},
      {"cancel", [&] { ds.Cancel(); }, "BeforeCancel AfterCancel"},
      {"insert", [&] { ds.Insert(); },
       "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"},
      {"cancel insert", [&] { ds.Cancel(); }, "BeforeCancel AfterCancel"},
      {"delete", [&] { ds.Delete(); }, "BeforeDelete BeforeScroll AfterDelete AfterScroll"},
      {"first", [&] { ds.First(); }, "BeforeScroll AfterScroll"},
      {"prior at the start", [&] { ds.Prior(); }, "BeforeScroll"},
      {"last", [&] { ds.Last(); }, "BeforeScroll AfterScroll"},
      {"next after last (Eof)", [&] { ds.Next(); }, "BeforeScroll"},
      {"prior", [&] { ds.Prior(); }, "BeforeScroll AfterScroll"},
      {"next to the last row", [&] { ds.Next(); }, "BeforeScroll AfterScroll"},
      {"next on the last row", [&] { ds.Next(); }, "BeforeScroll AfterScroll"},
      {"next past the end", [&] { ds.Next(); }, "BeforeScroll"},
      {"edit then scroll posts",
       [&] {
         ds.Edit();
         ds.FieldByName("NAME")->SetAsString("x");
         // Throws away the BeforeEdit and AfterEdit of this step, so the comparison covers just
         // what the scroll causes.
         log.take();
         // Moving off a row in editing posts it first, and only then does the scroll begin.
         ds.Prior();
       },
       "BeforePost AfterPost BeforeScroll AfterScroll"},
      {"close", [&] { ds.Close(); }, "BeforeClose AfterClose"},
  };
  for (const Step &s : steps) {
    s.run();
    EXPECT_EQ(log.take(), QString(s.events)) << s.what;
  }
}

// A handler that raises stops the operation with everything as it was, the silent abort too.
TEST(DataSetEvents, RaisingHandlerLeavesStateAndRowsUnchanged) {
  struct Case {
    const char *event;
    // A pointer to the event's member, so one loop can install a handler on a different event for
    // each case.
    TDataSetNotifyEvent TDataSet::*slot;
    // Post and Cancel need a row already in editing; these cases must then end in dsEdit with the
    // typed value kept.
    bool editFirst;
    std::function<void(TDataSet &)> op;
    S stateAfter;
  };
  const Case cases[] = {
      {"BeforeInsert", &TDataSet::BeforeInsert, false, [](TDataSet &d) { d.Append(); },
       S::dsBrowse},
      {"OnNewRecord", &TDataSet::OnNewRecord, false, [](TDataSet &d) { d.Insert(); }, S::dsBrowse},
      {"BeforeEdit", &TDataSet::BeforeEdit, false, [](TDataSet &d) { d.Edit(); }, S::dsBrowse},
      {"BeforePost", &TDataSet::BeforePost, true, [](TDataSet &d) { d.Post(); }, S::dsEdit},
      {"BeforeCancel", &TDataSet::BeforeCancel, true, [](TDataSet &d) { d.Cancel(); }, S::dsEdit},
      {"BeforeDelete", &TDataSet::BeforeDelete, false, [](TDataSet &d) { d.Delete(); },
       S::dsBrowse},
      {"BeforeScroll", &TDataSet::BeforeScroll, false, [](TDataSet &d) { d.Next(); }, S::dsBrowse},
      {"BeforeClose", &TDataSet::BeforeClose, false, [](TDataSet &d) { d.Close(); }, S::dsBrowse},
  };
  for (const Case &c : cases) {
    for (bool silent : {true, false}) {
      MemoryDataSet ds;
      ds.fill(3);
      ds.SetCachedUpdates(true);
      ds.Open();
      // Moves to row 2, away from both ends, so a cursor that strayed in either direction would
      // show in RecNo.
      ds.Next();
      if (c.editFirst) {
        ds.Edit();
        ds.FieldByName("NAME")->SetAsString("changed");
      }
      // Installed only after the dataset is open and in position, since a BeforeScroll or
      // BeforeEdit handler would otherwise stop the preparation itself.
      ds.*c.slot = [silent](TDataSet *) {
        if (silent) Abort();
        throw EDatabaseError("refused");
      };
      if (silent)
        EXPECT_THROW(c.op(ds), EAbort) << c.event;
      else
        EXPECT_THROW(c.op(ds), EDatabaseError) << c.event;
      EXPECT_EQ(ds.State(), c.stateAfter) << c.event;
      EXPECT_EQ(ds.RecNo(), 2) << c.event;
      EXPECT_EQ(ds.FieldByName("NAME")->AsString(), c.editFirst ? "changed" : "n2") << c.event;
      // Holds for the edited cases as well: a typed value becomes a pending update only once it is
      // posted.
      EXPECT_FALSE(ds.UpdatesPending()) << c.event;
      // The handler must go before the clean-up, or Cancel and the walk through the names would
      // raise again.
      ds.*c.slot = nullptr;
      // Takes back the typed value where the case was editing, so n2 is expected in the list for
      // each case.
      ds.Cancel();
      EXPECT_EQ(names(ds), QStringList({"n1", "n2", "n3"})) << c.event;
    }
  }
  // BeforeOpen: the dataset stays closed.
  MemoryDataSet ds;
  ds.fill(2);
  ds.BeforeOpen = [](TDataSet *) { Abort(); };
  EXPECT_THROW(ds.Open(), EAbort);
  EXPECT_EQ(ds.State(), S::dsInactive);
  EXPECT_FALSE(ds.Active());
}

TEST(DataSetNavigation, BofEofRecNoAndMoveBy) {
  MemoryDataSet ds;
  ds.fill(5);
  ds.Open();
  EXPECT_TRUE(ds.Bof());
  EXPECT_FALSE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 1);
  // MoveBy returns the rows really moved, with their sign. From row 1, 2 leads to row 3; 10 more
  // stop at row 5 and return 2; -10 then stops at row 1 and returns -4.
  EXPECT_EQ(ds.MoveBy(2), 2);
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_EQ(ds.MoveBy(10), 2);  // stops on the last row
  EXPECT_TRUE(ds.Eof());
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_EQ(ds.MoveBy(-10), -4);
  EXPECT_TRUE(ds.Bof());
  ds.SetRecNo(4);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
  // A direct jump to a row inside the data clears the Eof and Bof left by the moves before.
  EXPECT_FALSE(ds.Bof() || ds.Eof());
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_FALSE(ds.IsEmpty());

  MemoryDataSet empty;
  empty.fill(0);
  empty.Open();
  EXPECT_TRUE(empty.IsEmpty());
  // With no rows both ends are reached at once, so a loop that runs until Eof does not start.
  EXPECT_TRUE(empty.Bof() && empty.Eof());
  EXPECT_EQ(empty.RecNo(), 0);
  EXPECT_EQ(empty.MoveBy(1), 0);
  EXPECT_THROW(empty.Delete(), EDatabaseError);
  // Edit on an empty dataset inserts, as the VCL does.
  empty.SetCachedUpdates(true);
  empty.Edit();
  EXPECT_EQ(empty.State(), S::dsInsert);
  // The new row counts already while it is being inserted, before any post.
  EXPECT_FALSE(empty.IsEmpty());
}

TEST(DataSetNavigation, RowsAreFetchedOnlyAsNeeded) {
  MemoryDataSet ds;
  ds.fill(1000);
  ds.Open();
  // Opening fetches just the first row, and moving to row 10 brings the total to 10.
  EXPECT_EQ(ds.fetches, 1);
  ds.MoveBy(9);
  EXPECT_EQ(ds.fetches, 10);
  EXPECT_FALSE(ds.AllRowsFetched());
  // Counting needs the rest, so all 1000 rows are fetched, yet the cursor stays on row 10.
  EXPECT_EQ(ds.RecordCount(), 1000);
  EXPECT_TRUE(ds.AllRowsFetched());
  EXPECT_EQ(ds.RecNo(), 10);
}

TEST(DataSetEvents, ACursorThatWillNotCloseLeavesATraceAndTheDataSetClosed) {
  qz::test::LogCapture log;
  MemoryDataSet ds;
  ds.fill(3);
  ds.Open();
  // Set only after the open, so the failure falls on the close, which logs it and does not raise.
  ds.failClose = true;
  ds.Close();
  EXPECT_FALSE(ds.Active());
  ASSERT_EQ(log.messages("qz.db").size(), 1);
  EXPECT_TRUE(log.messages("qz.db").first().contains("the cursor would not close"));
}

TEST(DataSetEditing, ValuesStateAndModified) {
  MemoryDataSet ds;
  ds.fill(2);
  ds.Open();
  // Not cached and no update object of its own: the memory dataset writes at once.
  TField *name = ds.FieldByName("NAME");
  EXPECT_THROW(name->SetAsString("x"), EDatabaseError);  // not editing
  ds.Edit();
  // Entering editing alone does not count as a change; setting a value does.
  EXPECT_FALSE(ds.Modified());
  name->SetAsString("renamed");
  EXPECT_TRUE(ds.Modified());
  ds.Post();
  EXPECT_EQ(ds.writes, QStringList{"modify 1"});
  EXPECT_EQ(name->AsString(), "renamed");
  EXPECT_EQ(ds.State(), S::dsBrowse);

  // A failed write leaves the row in editing with what was typed.
  ds.Edit();
  name->SetAsString("again");
  // Makes just the next write fail, so the later posts in this test go through.
  ds.failWrites = 1;
  EXPECT_THROW(ds.Post(), EDBEngineError);
  EXPECT_EQ(ds.State(), S::dsEdit);
  EXPECT_EQ(name->AsString(), "again");
  ds.Cancel();
  // Cancel goes back to the last posted value, not to the n1 that was first fetched.
  EXPECT_EQ(name->AsString(), "renamed");

  // A required field without a value refuses the post.
  ds.FieldByName("ID")->Required = true;
  ds.Append();
  name->SetAsString("new");
  // The refused post keeps the row in dsInsert, so the value can be supplied and the same row
  // posted again.
  EXPECT_THROW(ds.Post(), EDatabaseError);
  EXPECT_EQ(ds.State(), S::dsInsert);
  ds.FieldByName("ID")->SetAsInteger(3);
  ds.Post();
  EXPECT_EQ(ds.writes.last(), "insert 3");
  EXPECT_EQ(names(ds), QStringList({"renamed", "n2", "new"}));
}

TEST(DataSetBookmarks, SurviveDisabledControlsAndAWholePass) {
  MemoryDataSet ds;
  ds.fill(20);
  ds.SetCachedUpdates(true);
  TDataSource source;
  source.SetDataSet(&ds);
  QStringList heard;
  source.OnDataChange = [&](QObject *, TField *) { heard << "data"; };
  ds.Open();
  // From row 1 this lands on row 7, whose ID is 7, the row the bookmark must find.
  ds.MoveBy(6);
  TBookmark mark = ds.GetBookmark();
  heard.clear();

  // A footer recalculation: every row visited with controls disabled, then back to the mark.
  ds.DisableControls();
  // Disabling is counted: the first EnableControls below still leaves the controls off, and only
  // the second reports the change.
  ds.DisableControls();  // nested
  double sum = 0;
  ds.First();
  while (!ds.Eof()) {
    sum += ds.FieldByName("ID")->AsFloat();
    ds.Next();
  }
  ds.GotoBookmark(mark);
  ds.EnableControls();
  EXPECT_TRUE(heard.isEmpty());
  ds.EnableControls();
  EXPECT_EQ(heard, QStringList{"data"});  // one change at the end
  // 1 + 2 + ... + 20 = 210, so the pass visited each row once.
  EXPECT_EQ(sum, 210);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 7);

  // Rows inserted and deleted before it move the row; the bookmark still finds it.
  ds.First();
  // The new row goes in front and pushes ID 7 to row 8. Next then moves to ID 1 on row 2, and
  // deleting it brings ID 7 back to row 7.
  ds.Insert();
  ds.FieldByName("ID")->SetAsInteger(100);
  ds.Post();
  ds.Next();
  ds.Delete();
  EXPECT_TRUE(ds.BookmarkValid(mark));
  ds.GotoBookmark(mark);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 7);
  EXPECT_EQ(ds.RecNo(), 7);

  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(mark));
  // Going to a bookmark whose row is deleted raises instead of landing on a neighbour;
  // BookmarkValid tells beforehand without raising.
  EXPECT_THROW(ds.GotoBookmark(mark), EDatabaseError);
  TBookmark other = ds.GetBookmark();
  ds.Close();
  ds.Open();
  // Reopening ends the bookmarks taken before it, even though the same rows are read again.
  EXPECT_FALSE(ds.BookmarkValid(other));
  ds.FreeBookmark(other);
  // FreeBookmark also sets the caller's variable to null.
  EXPECT_EQ(other, nullptr);
}

TEST(DataSetLocate, FindsByOneOrMoreFields) {
  MemoryDataSet ds;
  ds.fill(5);
  // Index 3 counts from 0, so this is the row with record number 4, and column 1 is NAME.
  ds.table[3][1] = QString("Alpha");
  ds.Open();
  EXPECT_TRUE(ds.Locate("ID", {3}));
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_TRUE(ds.Locate("NAME", {"alp"}, loCaseInsensitive | loPartialKey));
  EXPECT_EQ(ds.RecNo(), 4);
  // Without the case option, alp does not match the start of Alpha. A search that finds nothing
  // leaves the cursor where it was.
  EXPECT_FALSE(ds.Locate("NAME", {"alp"}, loPartialKey));
  EXPECT_EQ(ds.RecNo(), 4);
  // Both fields must match, each with the value at its own position, and the text 5 matches the
  // integer 5.
  EXPECT_TRUE(ds.Locate("ID;NAME", {"5", "n5"}));
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_FALSE(ds.Locate("ID", {"abc"}));  // no integer matches text
  // An unknown field name is an error, not a search without a result.
  EXPECT_THROW(ds.Locate("NOPE", {1}), EDatabaseError);
}

TEST(DataSetFields, OrderAndLookup) {
  MemoryDataSet ds;
  ds.fill(1);
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 2);
  EXPECT_EQ(ds.FindField("id"), nullptr);  // exact names
  TField *name = ds.FieldByName("NAME");
  // Moving NAME to the front pushes ID to index 1, and RowValue follows the new order: field 0 of
  // the first row is now n1.
  name->SetIndex(0);
  EXPECT_EQ(ds.Fields(0), name);
  EXPECT_EQ(ds.FieldByName("ID")->Index(), 1);
  EXPECT_EQ(ds.RowValue(0, 0).toString(), "n1");
  // Display settings stay with the field when the dataset opens again.
  name->SetDisplayLabel("名称");
  ds.Close();
  ds.Open();
  EXPECT_EQ(ds.FieldByName("NAME")->DisplayLabel(), "名称");
  EXPECT_EQ(ds.Fields(0)->FieldName(), "NAME");
  // FieldByName raises for an unknown name, where FindField returns null.
  EXPECT_THROW(ds.FieldByName("NOPE"), EDatabaseError);
}

// --- cached updates
// --------------------------------------------------------------------------------

struct Cached : ::testing::Test {
  MemoryDataSet ds;
  void SetUp() override {
    ds.fill(4);
    ds.SetCachedUpdates(true);
    ds.Open();
  }
  // The number counts the rows visible at the time of the call, so earlier inserts and deletes
  // shift which row is meant.
  void editName(int recNo, const QString &text) {
    ds.SetRecNo(recNo);
    ds.Edit();
    ds.FieldByName("NAME")->SetAsString(text);
    ds.Post();
  }
};

TEST_F(Cached, PostsShowAtOnceAndApplyInOrder) {
  editName(2, "two");
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(5);
  ds.Post();
  ds.SetRecNo(3);
  ds.Delete();
  EXPECT_TRUE(ds.UpdatesPending());
  EXPECT_TRUE(ds.writes.isEmpty());
  // The third row, n3, is gone, and the appended row has an ID but no name, hence the empty string
  // at the end.
  EXPECT_EQ(names(ds), QStringList({"n1", "two", "n4", ""}));
  ds.SetRecNo(2);
  EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
  // The value as fetched is kept beside the new one until the updates are committed or cancelled.
  EXPECT_EQ(ds.OldValue("NAME").toString(), "n2");

  ds.ApplyUpdates();
  // The writes do not follow the order of the rows: the insert of 5, at the end, comes before the
  // delete of 3.
  EXPECT_EQ(ds.writes, QStringList({"modify 2", "insert 5", "delete 3"}));
  EXPECT_FALSE(ds.UpdatesPending());
  // A change already applied is not sent again, even before CommitUpdates has been called.
  ds.ApplyUpdates();  // nothing twice
  EXPECT_EQ(ds.writes.size(), 3);
  ds.CommitUpdates();
  EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usUnmodified);
  EXPECT_EQ(names(ds), QStringList({"n1", "two", "n4", ""}));
}

TEST_F(Cached, CancelUpdatesRestoresRowsAndOrder) {
  editName(1, "one");
  ds.SetRecNo(2);
  ds.Delete();  // n2
  // The first delete moves n3 up into row 2, so deleting again without moving removes n3.
  ds.Delete();  // n3
  ds.First();
  ds.Insert();
  ds.FieldByName("NAME")->SetAsString("new");
  ds.Post();
  editName(1, "newer");  // the inserted row, edited again
  // The rows are now newer, one and n4, so number 3 is the row fetched as n4.
  editName(3, "four");
  EXPECT_EQ(names(ds), QStringList({"newer", "one", "four"}));
  // Undoes all three kinds of change: edits go back to the fetched values, deleted rows return to
  // their places and the inserted row disappears.
  ds.CancelUpdates();
  EXPECT_EQ(names(ds), QStringList({"n1", "n2", "n3", "n4"}));
  EXPECT_FALSE(ds.UpdatesPending());
  ds.ApplyUpdates();
  EXPECT_TRUE(ds.writes.isEmpty());
}

TEST_F(Cached, FailedApplyCallsTheHandlerWithTheRowStillCached) {
  editName(2, "two");
  editName(3, "three");
  ds.failWrites = 1;
  int calls = 0;
  TUpdateKind kind{};
  ds.OnUpdateError = [&](TDataSet *d, EDatabaseError &e, TUpdateKind k, TUpdateAction &action) {
    ++calls;
    kind = k;
    EXPECT_EQ(e.Message, "Key violation");
    EXPECT_EQ(d->FieldByName("NAME")->AsString(), "two");  // the failed row is current
    // What the query dataset's handler does: the failed row goes back into editing.
    d->Edit();
    // The action starts as uaFail; leaving it so makes ApplyUpdates raise the write's own error
    // after the handler returns.
    EXPECT_EQ(action, TUpdateAction::uaFail);
  };
  EXPECT_THROW(ds.ApplyUpdates(), EDBEngineError);
  // The run stops at the first failure, so the second row is not tried.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(kind, TUpdateKind::ukModify);
  EXPECT_EQ(ds.State(), S::dsEdit);
  EXPECT_TRUE(ds.UpdatesPending());
  EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "two");
  // Cancels only the editing that the handler began; the posted change to two stays in the cache
  // for the next apply.
  ds.Cancel();
  ds.OnUpdateError = nullptr;
  ds.ApplyUpdates();  // both rows, in order, now that the write works
  EXPECT_EQ(ds.writes, QStringList({"modify 2", "modify 3"}));
}

TEST_F(Cached, UpdateActionsSkipRetryAbortAndApplied) {
  struct Case {
    TUpdateAction action;
    QStringList writes;
    bool pendingAfter;
    bool raises;
  };
  // Row 2 fails once in each case. Skip leaves it pending and goes on to row 3. Retry writes it at
  // the second attempt. Applied treats it as done without a write. Abort stops before row 3 and
  // raises the silent EAbort.
  const Case cases[] = {
      {TUpdateAction::uaSkip, {"modify 3"}, true, false},
      {TUpdateAction::uaRetry, {"modify 2", "modify 3"}, false, false},
      {TUpdateAction::uaApplied, {"modify 3"}, false, false},
      {TUpdateAction::uaAbort, {}, true, true},
  };
  for (const Case &c : cases) {
    MemoryDataSet d;
    d.fill(4);
    d.SetCachedUpdates(true);
    d.Open();
    for (int rec : {2, 3}) {
      d.SetRecNo(rec);
      d.Edit();
      d.FieldByName("NAME")->SetAsString("x");
      d.Post();
    }
    d.failWrites = 1;
    d.OnUpdateError = [&](TDataSet *, EDatabaseError &, TUpdateKind, TUpdateAction &a) {
      a = c.action;
    };
    if (c.raises)
      EXPECT_THROW(d.ApplyUpdates(), EAbort);
    else
      d.ApplyUpdates();
    EXPECT_EQ(d.writes, c.writes) << int(c.action);
    EXPECT_EQ(d.UpdatesPending(), c.pendingAfter) << int(c.action);
  }
}

TEST_F(Cached, DeletingAnInsertedRowLeavesNothingToApply) {
  ds.Append();
  ds.FieldByName("ID")->SetAsInteger(9);
  ds.Post();
  // The post leaves the cursor on the appended row, so this removes it. The insert and the delete
  // cancel out, and no write for ID 9 is made.
  ds.Delete();
  EXPECT_FALSE(ds.UpdatesPending());
  ds.ApplyUpdates();
  EXPECT_TRUE(ds.writes.isEmpty());
  EXPECT_EQ(ds.RecordCount(), 4);
}

}  // namespace
