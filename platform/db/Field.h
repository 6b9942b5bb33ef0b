#pragma once
// A field of a dataset: one column of the current row, with the display settings the windows
// set (label, width in characters, format, visibility, tag).
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSet;

enum class TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftDate,
  ftTime,
  ftDateTime,
  ftLargeint,
  ftMemo,
  ftFmtMemo,
  ftGraphic,
  ftBlob,
};
enum class TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

namespace qz::db {
enum class ColumnType;
// The field type of a column of the program's tables.
TFieldType fieldTypeOf(ColumnType type);
}  // namespace qz::db

class TField {
 public:
  TField(TDataSet *dataSet, QString fieldName, TFieldType type, int size);
  virtual ~TField();

  TDataSet *DataSet() const { return dataSet_; }
  const QString &FieldName() const { return fieldName_; }
  TFieldType DataType() const { return dataType_; }
  int Size() const { return size_; }  // GBK bytes of a string field
  TFieldKind FieldKind = TFieldKind::fkData;
  // Where the column comes from, for its type and width ('' for expressions).
  QString OriginTable;
  QString OriginColumn;
  // A look-up field (FieldKind fkLookup) is no column of the result: it shows the
  // LookupResultField of the row of LookupDataSet whose LookupKeyFields equals this dataset's
  // field KeyFields (one field each). Its value follows the key; the look-up rows are read
  // once per opening of this dataset (or RefreshLookupLists), never by a query per row.
  // Nothing writes it: setting it changes nothing.
  TDataSet *LookupDataSet = nullptr;
  QString LookupKeyFields;
  QString LookupResultField;
  QString KeyFields;

  // Position among the dataset's fields; setting it moves the field (and the grid's column).
  int Index() const;
  void SetIndex(int index);

  // Display settings.
  QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const QString &label);
  int DisplayWidth() const;  // characters; the field's default when not set
  void SetDisplayWidth(int width);
  QString DisplayFormat;  // numbers, e.g. "0.########"
  QString EditMask;
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int Tag = 0;
  bool ReadOnly = false;
  bool Required = false;
  Qt::Alignment Alignment() const;

  // Values of the current row. Setting one needs the dataset in edit or insert state; a value
  // that is no date or number for such a field fails with EConvertError, the row unchanged.
  QVariant Value() const;
  void SetValue(const QVariant &value);
  bool IsNull() const;
  void Clear();
  // Text: dates "YYYY-MM-DD", Booleans "True"/"False", numbers in their shortest form.
  QString AsString() const;
  void SetAsString(const QString &text);
  QString Text() const { return AsString(); }
  void SetText(const QString &text) { SetAsString(text); }
  QString DisplayText() const;  // with DisplayFormat applied
  int AsInteger() const;
  void SetAsInteger(int value);
  double AsFloat() const;
  void SetAsFloat(double value);
  double AsCurrency() const { return AsFloat(); }
  QDateTime AsDateTime() const;
  void SetAsDateTime(const QDateTime &value);
  bool AsBoolean() const;
  void SetAsBoolean(bool value);
  QByteArray AsBytes() const;  // blobs
  void SetAsBytes(const QByteArray &value);

  bool IsValidChar(QChar ch) const;
  bool CanModify() const;
  bool IsNumeric() const;
  bool IsDate() const;
  bool IsBlob() const;

  // The value the current row had before its pending change (the value itself when unchanged).
  QVariant OldValue() const;

  // The same conversions for a value of any row (as the dataset stores it), without moving.
  QString textOf(const QVariant &stored) const;
  QString displayTextOf(const QVariant &stored) const;
  // The value as this field stores it: text cut to Size GBK bytes, an empty text as NULL,
  // numbers and dates read from text. Fails with EConvertError on a value of the wrong kind.
  QVariant toStored(const QVariant &value) const;

 private:
  friend class TDataSet;
  QVariant storedValue() const;

  TDataSet *dataSet_;
  QString fieldName_;
  TFieldType dataType_;
  int size_;
  QString displayLabel_;
  int displayWidth_ = -1;
  bool visible_ = true;
  int column_ = -1;              // the value's position in the dataset's rows
  TField *lookupKey_ = nullptr;  // a look-up field's key field in the same dataset
  bool defaultField_ = false;    // made by Open for a result column, not declared by the program
};
