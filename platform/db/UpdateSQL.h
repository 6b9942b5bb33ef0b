#pragma once
// The update object of a cached dataset: insert, modify and delete texts whose :NAME
// parameters take the row's new values and :OLD_NAME its values from before the edit.
#include <QObject>
#include <QStringList>

class TDataSet;

enum class TUpdateKind { ukModify, ukInsert, ukDelete };

class TUpdateSQL : public QObject {
  Q_OBJECT

 public:
  explicit TUpdateSQL(QObject *owner = nullptr);

  QStringList InsertSQL;
  QStringList ModifySQL;
  QStringList DeleteSQL;
  QStringList &SQL(TUpdateKind kind);

  TDataSet *DataSet = nullptr;  // set by the dataset that uses it
  // Runs the text of `kind` for the dataset's current row of the apply; fails with the engine
  // error.
  void Apply(TUpdateKind kind);
};
