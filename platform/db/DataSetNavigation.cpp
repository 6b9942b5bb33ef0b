// Moving through the rows of TDataSet: first, last, by a distance, to a record number, to a
// bookmark, and finding a row by its values.
#include "platform/db/DataSet.h"
#include "platform/db/DataSetImpl.h"

using namespace qz::db::datasetimpl;

// --- navigation --------------------------------------------------------------------------------

void TDataSet::First() {
  Impl &d = *d_;
  CheckBrowseMode();
  // Comes before any index is worked out, because dropping rows shifts the ones after them.
  d.purgeNow();
  d.fire(BeforeScroll);
  d.fetchTo(0);
  d.cur = d.rows.empty() ? -1 : 0;
  d.bof = true;
  d.eof = d.rows.empty();
  // If the first row was deleted elsewhere, the next one takes its place; when none is left, cur
  // becomes -1 and both end flags are set.
  notify(d.moved(1));
  d.fire(AfterScroll);
}

void TDataSet::Last() {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  d.fire(BeforeScroll);
  // The last row is known only once the cursor has run out, so the whole result is stepped through
  // here.
  d.fetchAll();
  d.cur = int(d.rows.size()) - 1;
  d.eof = true;
  d.bof = d.rows.empty();
  notify(d.moved(-1));
  d.fire(AfterScroll);
}

// Returns the distance really moved. With 10 rows and cur 8, MoveBy(5) aims at 13, stops at 9,
// sets eof and returns 1. The end flags are set only by a move that would pass the end: stepping
// exactly onto the last row leaves eof false, so a loop over Next until Eof still handles that
// row.
int TDataSet::MoveBy(int distance) {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  d.fire(BeforeScroll);
  if (!((distance > 0 && !d.eof) || (distance < 0 && !d.bof))) return 0;
  d.bof = d.eof = false;
  int target = d.cur + distance;
  if (distance > 0) {
    // The rows passed over need no values, so none are asked for.
    d.fetchTo(target, false);
    if (target >= int(d.rows.size())) {
      target = int(d.rows.size()) - 1;
      d.eof = true;
    }
  } else if (target < 0) {
    target = 0;
    d.bof = true;
  }
  const int from = d.cur;
  d.cur = target;
  notify(d.moved(distance));
  d.fire(AfterScroll);
  return d.cur - from;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

bool TDataSet::Bof() const { return d_->bof; }
bool TDataSet::Eof() const { return d_->eof; }

bool TDataSet::IsEmpty() const {
  Impl &d = *d_;
  if (!Active()) return true;
  // An empty store proves nothing while the cursor can still give a row, so one is tried.
  if (d.rows.empty() && !d.cursorDone) d.fetchTo(0);
  return d.rows.empty();
}

int TDataSet::RecNo() const { return Active() ? d_->cur + 1 : 0; }

void TDataSet::SetRecNo(int recNo) {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  d.fetchTo(recNo - 1, false);
  const int target = std::clamp(recNo - 1, 0, int(d.rows.size()) - 1);
  // Landing on the row already current fires no events and leaves bof and eof as they are.
  if (d.rows.empty() || target == d.cur) return;
  d.fire(BeforeScroll);
  d.cur = target;
  d.bof = d.eof = false;
  notify(d.moved(1));
  d.fire(AfterScroll);
}

int TDataSet::RecordCount() {
  Impl &d = *d_;
  if (!Active()) return 0;
  d.fetchAll();
  // A row being inserted already has its entry in rows but is not counted: 11 entries give 10.
  return int(d.rows.size()) - (d.state == DS::dsInsert ? 1 : 0);
}

TBookmark TDataSet::GetBookmark() const {
  const Impl &d = *d_;
  if (!Active() || d.cur < 0 || d.state == DS::dsInsert) return nullptr;
  // The key identifies the row even after its index changes; the index goes along only as a hint
  // for a quick find.
  return std::make_shared<Bookmark>(Bookmark{this, d.generation, d.rows[size_t(d.cur)].key, d.cur});
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const {
  if (!bookmark || !Active()) return false;
  const auto *b = static_cast<const Bookmark *>(bookmark.get());
  // The generation goes up whenever the rows are cleared, so a bookmark taken before that no
  // longer matches.
  return b->dataSet == this && b->generation == d_->generation &&
         d_->indexOfKey(b->key, b->hint) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark) {
  Impl &d = *d_;
  if (!bookmark) return;
  CheckBrowseMode();
  const auto *b = static_cast<const Bookmark *>(bookmark.get());
  const int index =
      (b->dataSet == this && b->generation == d.generation) ? d.indexOfKey(b->key, b->hint) : -1;
  if (index < 0) d.fail(QStringLiteral("Record not found"));
  d.fire(BeforeScroll);
  d.cur = index;
  d.bof = d.eof = false;
  notify(d.moved(1));
  d.fire(AfterScroll);
}

// Searches from the first row, fetching as it goes, and compares the fields' text forms. Without a
// match the current row stays where it was, though the rows passed remain fetched.
bool TDataSet::Locate(const QString &keyFields, const QVariantList &keyValues,
                      TLocateOptions options) {
  Impl &d = *d_;
  CheckBrowseMode();
  d.purgeNow();
  QList<TField *> keys;
  // "ID; NAME;" gives two fields: empty parts are skipped and blanks trimmed.
  for (const QString &name : keyFields.split(';', Qt::SkipEmptyParts))
    keys << FieldByName(name.trimmed());
  if (keys.isEmpty() || keys.size() != keyValues.size())
    d.fail(QStringLiteral("Locate needs one value for each key field"));

  // The values in the fields' own form; a value a field cannot hold matches nothing.
  QStringList wanted;
  QList<bool> wantNull;
  for (int i = 0; i < keys.size(); ++i) {
    QVariant stored;
    try {
      stored = keys.at(i)->toStored(keyValues.at(i));
    } catch (const EConvertError &) {
      // Same outcome as a search that runs through and finds nothing.
      d.fire(BeforeScroll);
      return false;
    }
    wantNull << stored.isNull();
    wanted << keys.at(i)->textOf(stored);
  }
  const Qt::CaseSensitivity cs =
      (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  d.fire(BeforeScroll);
  for (int row = 0;; ++row) {
    d.fetchTo(row);
    if (row >= int(d.rows.size())) return false;
    const QVariantList values = d.rowValues(row);
    bool match = true;
    for (int i = 0; i < keys.size() && match; ++i) {
      TField *f = keys.at(i);
      const QVariant v = values.value(f->column_);
      // A null key matches null only and is decided without comparing texts.
      if (wantNull.at(i)) {
        match = v.isNull();
        continue;
      }
      const QString text = f->textOf(v);
      const bool isText = f->DataType() == TFieldType::ftString ||
                          f->DataType() == TFieldType::ftMemo ||
                          f->DataType() == TFieldType::ftFmtMemo;
      // Partial and case-insensitive matching apply to text fields only: "Sm" finds "Smith" with
      // loPartialKey, but 1 does not find 12 in a number field.
      if (isText && (options & loPartialKey))
        match = text.startsWith(wanted.at(i), cs);
      else if (isText)
        match = text.compare(wanted.at(i), cs) == 0;
      else
        match = text == wanted.at(i);
    }
    if (match) {
      d.cur = row;
      d.bof = d.eof = false;
      notify(TDataEvent::deDataSetScroll);
      d.fire(AfterScroll);
      return true;
    }
  }
}
