#pragma once
// A fixture with the program's database in this test's own data folder, over the folder
// fixture (the data layer's tests) or over the session's fixture (tests/support/ProgramDbTest.h).
#include <QVariant>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/db/Aliases.h"
#include "platform/db/Database.h"
#include "tests/support/core/FolderTest.h"

namespace qz::test {

template <class Base>
class DbTestOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    qz::db::setAliasPath(qz::db::MainAlias, this->dataDir());
  }
  void TearDown() override {
    db_.reset();
    Base::TearDown();
  }

  // The main database, opened (created on first use).
  TDatabase &db() {
    if (!db_) {
      db_ = std::make_unique<TDatabase>();
      db_->AliasName = qz::db::MainAlias;
      db_->DatabaseName = qz::db::MainDatabaseName;
    }
    if (!db_->Connected()) db_->Open();
    return *db_;
  }
  void closeDb() { db_.reset(); }

  static QList<QVariantList> rows(TDatabase &db, const QString &sql,
                                  const qz::db::ParamValues &params = {}) {
    auto st = db.Prepare(sql);
    for (const auto &p : params) st->bind(p.first, p.second);
    QList<QVariantList> out;
    while (st->step()) {
      QVariantList row;
      for (int i = 0; i < st->columnCount(); ++i) row << st->value(i);
      out << row;
    }
    return out;
  }
  QList<QVariantList> rows(const QString &sql, const qz::db::ParamValues &params = {}) {
    return rows(db(), sql, params);
  }
  // The first column of every row, as text.
  QStringList column(const QString &sql) {
    QStringList out;
    for (const auto &r : rows(sql)) out << r.value(0).toString();
    return out;
  }
  QVariant scalar(const QString &sql) {
    const auto r = rows(sql);
    return r.isEmpty() ? QVariant() : r.first().value(0);
  }

  // Runs `f` and returns the engine error stack's first entry it raised.
  template <class F>
  static TDBError engineErrorOf(F &&f) {
    try {
      f();
    } catch (const EDBEngineError &e) {
      return e.Errors.isEmpty() ? TDBError{} : e.Errors.first();
    }
    ADD_FAILURE() << "no engine error";
    return {};
  }

 private:
  std::unique_ptr<TDatabase> db_;
};

using DbTest = DbTestOn<FolderTest>;

}  // namespace qz::test
