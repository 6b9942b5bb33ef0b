/*
 * Translates between the raw value a dataset row holds and the typed, textual or formatted value a
 * caller asks for. A TField keeps no value of its own: the getters fetch the current one through
 * storedValue, and the setters end in SetValue, which hands the value to the dataset. toStored
 * defines the normal form for storage, and textOf and displayTextOf turn a stored value back into
 * text. AsInteger, AsFloat, AsDateTime and AsBoolean throw EConvertError on text they cannot read,
 * while Value and textOf fall back to the value as it stands. The display setters notify the
 * dataset only when something changes.
 */
#include "platform/db/Field.h"

#include <cmath>

#include "platform/core/Gbk.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldText.h"
#include "platform/db/Schema.h"

TFieldType qz::db::fieldTypeOf(ColumnType type) {
  switch (type) {
    case ColumnType::String:
      return TFieldType::ftString;
    case ColumnType::Integer:
      return TFieldType::ftInteger;
    case ColumnType::Float:
      return TFieldType::ftFloat;
    case ColumnType::Date:
      return TFieldType::ftDate;
    case ColumnType::Blob:
      return TFieldType::ftBlob;
  }
  // Reached only by a value outside the enumerators; such a column is treated as text.
  return TFieldType::ftString;
}

namespace {

using FT = TFieldType;

bool isIntegerType(FT t) {
  return t == FT::ftSmallint || t == FT::ftInteger || t == FT::ftWord || t == FT::ftLargeint;
}
bool isFloatType(FT t) { return t == FT::ftFloat || t == FT::ftCurrency; }
bool isTextType(FT t) { return t == FT::ftString || t == FT::ftMemo || t == FT::ftFmtMemo; }
bool isBlobType(FT t) { return t == FT::ftBlob || t == FT::ftGraphic; }

// Bool is left out on purpose of the list, so a caller that accepts Booleans as 0 and 1 has to
// test for them separately.
bool isNumber(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

// A stored value as text, whatever the field type (used for string fields and as a fallback).
QString plainText(const QVariant &v) {
  switch (v.typeId()) {
    case QMetaType::QString:
      return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
      return qz::db::floatToText(v.toDouble());
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      // A midnight value prints as a bare date. Nothing is lost, because parseDateTime reads a
      // bare date back as midnight.
      return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                      : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
      return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray:
      return QString::fromUtf8(v.toByteArray());
    default:
      return v.toString();
  }
}

// Being [[noreturn]], it lets getters such as AsInteger end with this call and no return
// statement. Both arguments go into one arg call, so a "%2" inside the user's text is not taken
// for a placeholder.
[[noreturn]] void convertError(const QString &text, const char *what) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// Numbers and Booleans convert directly, anything else by way of its text. On failure out keeps
// its old content, so callers must test the result before using it.
bool readDouble(const QVariant &v, double &out) {
  if (isNumber(v) || v.typeId() == QMetaType::Bool) {
    out = v.toDouble();
    return true;
  }
  return qz::db::parseFloat(plainText(v), out);
}

// A bare date becomes midnight of that day. Text must contain a date: a time alone, such as
// "10:30", is refused, which is why time fields go through parseTime instead.
bool readDateTime(const QVariant &v, QDateTime &out) {
  if (v.typeId() == QMetaType::QDateTime) {
    out = v.toDateTime();
    return out.isValid();
  }
  if (v.typeId() == QMetaType::QDate) {
    out = QDateTime(v.toDate(), QTime(0, 0));
    return v.toDate().isValid();
  }
  return qz::db::parseDateTime(plainText(v), out);
}

bool readBoolean(const QVariant &v, bool &out) {
  if (v.typeId() == QMetaType::Bool || isNumber(v)) {
    // Any number other than zero counts as true. Text is stricter: only the words listed below are
    // read, so the number 2 is true but the text "2" is refused.
    out = v.toDouble() != 0;
    return true;
  }
  const QString t = plainText(v).trimmed();
  // The comma expression stores the answer in out and then returns true for "recognised"; the loop
  // below does the same with false, so the return value never carries the Boolean itself.
  for (const char *yes : {"True", "T", "Yes", "Y", "1"})
    if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) return out = true, true;
  for (const char *no : {"False", "F", "No", "N", "0"})
    if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) return out = false, true;
  return false;
}

// Delphi's date serial: days since 1899-12-30, the time as the fraction.
double dateSerial(const QDateTime &dt) {
  // For example, 1900-01-01 06:00 is 2 days after the base date plus 6 of 24 hours, which gives
  // 2.25.
  const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
  return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

// dataSet_ stays null until attachField has returned, so during that call the field still reports
// no dataset and an Index of -1. A null dataSet makes a detached field, on which SetValue throws.
TField::TField(TDataSet *dataSet, QString fieldName, TFieldType type, int size)
    : dataSet_(nullptr), fieldName_(std::move(fieldName)), dataType_(type), size_(size) {
  if (dataSet) {
    dataSet->attachField(this);
    dataSet_ = dataSet;
  }
}

// The dataset pointer is used here, so a dataset that goes away before its fields must have reset
// dataSet_ first.
TField::~TField() {
  if (dataSet_) dataSet_->detachField(this);
}

int TField::Index() const { return dataSet_ ? int(dataSet_->FieldList().indexOf(this)) : -1; }

void TField::SetIndex(int index) {
  if (dataSet_) dataSet_->MoveField(this, index);
}

void TField::SetDisplayLabel(const QString &label) {
  // Compares with the label that was set, not with the field name shown in its absence. Setting an
  // empty label brings the field name back.
  if (displayLabel_ == label) return;
  displayLabel_ = label;
  if (dataSet_) dataSet_->notify(TDataEvent::deLayoutChange, this);
}

int TField::DisplayWidth() const {
  // -1 means that no width was set; 0 is a width in its own right. The defaults below depend on
  // the type, and a string field without a size gets 20.
  if (displayWidth_ >= 0) return displayWidth_;
  switch (dataType_) {
    case FT::ftString:
      return size_ > 0 ? size_ : 20;
    case FT::ftSmallint:
      return 6;
    case FT::ftInteger:
      return 11;
    case FT::ftWord:
      return 5;
    case FT::ftLargeint:
      return 15;
    case FT::ftBoolean:
      return 5;
    case FT::ftDate:
    case FT::ftTime:
      return 10;
    case FT::ftDateTime:
      return 18;
    default:
      return 10;
  }
}

void TField::SetDisplayWidth(int width) {
  // The raw setting is compared, not the default: setting 11 on an integer field that had no width
  // still stores it and notifies the dataset. A negative width returns the field to its default.
  if (displayWidth_ == width) return;
  displayWidth_ = width;
  if (dataSet_) dataSet_->notify(TDataEvent::deLayoutChange, this);
}

void TField::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (dataSet_) dataSet_->notify(TDataEvent::deLayoutChange, this);
}

Qt::Alignment TField::Alignment() const {
  return (IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool TField::IsNumeric() const { return isIntegerType(dataType_) || isFloatType(dataType_); }

bool TField::IsDate() const {
  return dataType_ == FT::ftDate || dataType_ == FT::ftDateTime || dataType_ == FT::ftTime;
}

bool TField::IsBlob() const { return isBlobType(dataType_); }

bool TField::CanModify() const {
  // Look-up and calculated fields are refused by the fkData test, and a detached field by the null
  // test, before the dataset is asked for its own state.
  return !ReadOnly && FieldKind == TFieldKind::fkData && dataSet_ && dataSet_->CanModify();
}

// Judges one character without its position, so "1-2" passes key by key; the whole text is checked
// in toStored. Date, time and Boolean fields accept every character here.
bool TField::IsValidChar(QChar ch) const {
  if (isIntegerType(dataType_)) return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-';
  if (isFloatType(dataType_))
    return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e' ||
           ch == 'E';
  return true;
}

// --- values ------------------------------------------------------------------------------------

QVariant TField::storedValue() const { return dataSet_ ? dataSet_->fieldValue(this) : QVariant(); }

bool TField::IsNull() const {
  const QVariant v = storedValue();
  if (v.isNull()) return true;
  // An empty string counts as null, in line with toStored, which turns empty text into NULL.
  return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

void TField::Clear() { SetValue(QVariant()); }

// Returns the value in the field's natural type, but never throws on unreadable content: the
// stored value then comes back unchanged, and the caller has to check the type it receives.
QVariant TField::Value() const {
  const QVariant v = storedValue();
  if (v.isNull()) return QVariant();
  if (isIntegerType(dataType_)) {
    double d;
    if (!readDouble(v, d)) return v;
    const qlonglong n = std::llround(d);
    // The result is an int where it fits and the field is not ftLargeint, otherwise a 64-bit
    // number. Fractions were rounded just before, halves away from zero, so 2.5 gives 3.
    if (dataType_ != FT::ftLargeint && n >= INT_MIN && n <= INT_MAX) return int(n);
    return n;
  }
  if (isFloatType(dataType_)) {
    double d;
    return readDouble(v, d) ? QVariant(d) : v;
  }
  if (dataType_ == FT::ftBoolean) {
    bool b;
    return readBoolean(v, b) ? QVariant(b) : v;
  }
  if (dataType_ == FT::ftDate) {
    QDateTime dt;
    return readDateTime(v, dt) ? QVariant(dt.date()) : v;
  }
  if (dataType_ == FT::ftDateTime) {
    QDateTime dt;
    return readDateTime(v, dt) ? QVariant(dt) : v;
  }
  if (dataType_ == FT::ftTime) {
    QTime t;
    return qz::db::parseTime(plainText(v), t) ? QVariant(t) : v;
  }
  // Text found in a blob field is delivered as its UTF-8 bytes, the same encoding toStored uses
  // for text put into one.
  if (isBlobType(dataType_)) return v.typeId() == QMetaType::QByteArray ? v : QVariant(AsBytes());
  return QVariant(plainText(v));
}

void TField::SetValue(const QVariant &value) {
  // Without a dataset there is no row to write to, so this fails loudly rather than dropping the
  // value.
  if (!dataSet_) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
  dataSet_->setFieldValue(this, value);
}

QString TField::textOf(const QVariant &stored) const {
  if (stored.isNull()) return QString();
  // Reads the string in place without a general conversion. The cast is valid only because the
  // type was checked in the same condition.
  if (stored.typeId() == QMetaType::QString && isTextType(dataType_))
    return *static_cast<const QString *>(stored.constData());
  if (isIntegerType(dataType_)) {
    if (stored.typeId() == QMetaType::Double) {
      const double d = stored.toDouble();
      // A whole double in an integer field prints without exponent or point. The limit of 9e15
      // lies below 2^53, where each whole number is still exact in a double; a value of 2.5 keeps
      // its fraction and prints as "2.5".
      if (d == std::floor(d) && std::fabs(d) < 9e15) return QString::number(qlonglong(d));
      return qz::db::floatToText(d);
    }
    if (isNumber(stored)) return QString::number(stored.toLongLong());
    return plainText(stored);
  }
  if (isFloatType(dataType_)) {
    double d;
    return readDouble(stored, d) ? qz::db::floatToText(d) : plainText(stored);
  }
  if (dataType_ == FT::ftBoolean) {
    bool b;
    return readBoolean(stored, b) ? (b ? QStringLiteral("True") : QStringLiteral("False"))
                                  : plainText(stored);
  }
  if (dataType_ == FT::ftDate) {
    // stamp only receives the parsed date for the check. Text already in the storage form is
    // returned as it is, and looser forms such as "2024-3-5" are normalised below to "2024-03-05".
    QDate stamp;
    if (stored.typeId() == QMetaType::QString && qz::db::parseIsoDate(stored.toString(), stamp))
      return stored.toString();  // as the tables store it
    QDateTime dt;
    return readDateTime(stored, dt) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                    : plainText(stored);
  }
  if (dataType_ == FT::ftDateTime) {
    QDateTime dt;
    // plainText drops a midnight time, so a stored "2024-03-05 00:00:00" reads as "2024-03-05".
    return readDateTime(stored, dt) ? plainText(dt) : plainText(stored);
  }
  if (dataType_ == FT::ftTime) {
    QTime t;
    return qz::db::parseTime(plainText(stored), t) ? t.toString(QStringLiteral("hh:mm:ss"))
                                                   : plainText(stored);
  }
  return plainText(stored);
}

QString TField::displayTextOf(const QVariant &stored) const {
  if (stored.isNull()) return QString();
  if (IsNumeric()) {
    double d;
    if (readDouble(stored, d)) {
      // An explicit DisplayFormat wins over the currency default. With that default, 1234.5 shows
      // as "￥1,234.50" and -1234.5 as "-￥1,234.50", the minus coming from the second section.
      // Unreadable numbers fall through to textOf.
      if (!DisplayFormat.isEmpty()) return qz::db::formatFloat(DisplayFormat, d);
      if (dataType_ == FT::ftCurrency)
        return qz::db::formatFloat(QStringLiteral("￥#,##0.00;-￥#,##0.00"), d);
    }
    return textOf(stored);
  }
  if (IsDate() && !DisplayFormat.isEmpty()) {
    QDateTime dt;
    // formatDateTime needs a full date and time, so a time is placed on 1899-12-30, day zero of
    // the date serial.
    if (dataType_ == FT::ftTime) {
      QTime t;
      if (qz::db::parseTime(plainText(stored), t))
        return qz::db::formatDateTime(DisplayFormat, QDateTime(QDate(1899, 12, 30), t));
    } else if (readDateTime(stored, dt)) {
      return qz::db::formatDateTime(DisplayFormat, dt);
    }
  }
  return textOf(stored);
}

// Each type has one stored form: 64-bit integers, doubles, 1 or 0 for Booleans, and ISO text for
// dates and times. The getters above and below rely on these forms, so changing one means checking
// what reads it back.
QVariant TField::toStored(const QVariant &value) const {
  if (!value.isValid() || value.isNull()) return QVariant();
  if (isTextType(dataType_)) {
    QString text = plainText(value);
    if (text.isEmpty()) return QVariant();
    // Only ftString with a positive size is cut; memo fields and strings of size 0 keep their full
    // length. The length is counted in GBK bytes, not in characters.
    if (dataType_ == FT::ftString && size_ > 0 && qz::gbk::byteLength(text) > size_)
      text = qz::gbk::cutToBytes(text, size_);
    return text;
  }
  if (isBlobType(dataType_)) {
    if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
    const QString text = plainText(value);
    return text.isEmpty() ? QVariant() : QVariant(text.toUtf8());
  }
  const bool typedText =
      value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
  const QString text = typedText ? plainText(value).trimmed() : QString();
  // For numbers, dates and Booleans, blank input clears the field instead of failing. Text fields
  // returned earlier, so there a string of spaces is kept.
  if (typedText && text.isEmpty()) return QVariant();
  if (isIntegerType(dataType_)) {
    // A numeric 2.5 is rounded to 3, whereas the text "2.5" is refused by parseInteger.
    if (isNumber(value) || value.typeId() == QMetaType::Bool)
      return qlonglong(std::llround(value.toDouble()));
    qlonglong n;
    if (!qz::db::parseInteger(text, n)) convertError(plainText(value), "integer value");
    return n;
  }
  if (isFloatType(dataType_)) {
    if (isNumber(value) || value.typeId() == QMetaType::Bool) return value.toDouble();
    double d;
    if (!qz::db::parseFloat(text, d)) convertError(plainText(value), "floating point value");
    return d;
  }
  if (dataType_ == FT::ftBoolean) {
    bool b;
    if (!readBoolean(value, b)) convertError(plainText(value), "boolean value");
    return qlonglong(b ? 1 : 0);
  }
  if (dataType_ == FT::ftDate) {
    QDateTime dt;
    if (!readDateTime(value, dt)) convertError(plainText(value), "date");
    // Any time of day in the value is dropped here.
    return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
  }
  if (dataType_ == FT::ftDateTime) {
    QDateTime dt;
    if (!readDateTime(value, dt)) convertError(plainText(value), "date and time");
    // The time is written even at midnight, so "2024-03-05" is stored as "2024-03-05 00:00:00".
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  }
  if (dataType_ == FT::ftTime) {
    QTime t;
    // QTime and QDateTime values are taken directly, since the text of a QDateTime would hold a
    // date that parseTime cannot read.
    if (value.typeId() == QMetaType::QTime)
      t = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
      t = value.toDateTime().time();
    else if (!qz::db::parseTime(text, t))
      convertError(plainText(value), "time");
    return t.toString(QStringLiteral("hh:mm:ss"));
  }
  // Only ftUnknown gets this far; its values are stored without conversion.
  return value;
}

QString TField::AsString() const { return textOf(storedValue()); }

void TField::SetAsString(const QString &text) { SetValue(text); }

QString TField::DisplayText() const { return displayTextOf(storedValue()); }

int TField::AsInteger() const {
  const QVariant v = storedValue();
  if (v.isNull()) return 0;
  if (isNumber(v) || v.typeId() == QMetaType::Bool) return int(std::llround(v.toDouble()));
  const QString text = plainText(v);
  if (text.trimmed().isEmpty()) return 0;
  qlonglong n;
  if (qz::db::parseInteger(text, n)) return int(n);
  double d;
  // Only float fields round text with a fraction: "2.5" gives 3 there, while an integer field
  // holding it throws.
  if (isFloatType(dataType_) && qz::db::parseFloat(text, d)) return int(std::llround(d));
  convertError(text, "integer value");
}

void TField::SetAsInteger(int value) { SetValue(value); }

double TField::AsFloat() const {
  const QVariant v = storedValue();
  if (v.isNull()) return 0;
  // Date fields yield the serial number. If the content is no readable date, the code goes on to
  // try it as a plain number.
  if (IsDate()) {
    QDateTime dt;
    if (readDateTime(v, dt)) return dateSerial(dt);
  }
  double d;
  if (readDouble(v, d)) return d;
  // Blank text counts as 0, like null. The test comes after readDouble because that refuses empty
  // text.
  if (plainText(v).trimmed().isEmpty()) return 0;
  convertError(plainText(v), "floating point value");
}

void TField::SetAsFloat(double value) { SetValue(value); }

QDateTime TField::AsDateTime() const {
  const QVariant v = storedValue();
  if (v.isNull()) return QDateTime();
  QDateTime dt;
  if (readDateTime(v, dt)) return dt;
  if (plainText(v).trimmed().isEmpty()) return QDateTime();
  convertError(plainText(v), "date");
}

void TField::SetAsDateTime(const QDateTime &value) {
  // An invalid date clears the field instead of reaching the conversion in toStored, which would
  // refuse it.
  SetValue(value.isValid() ? QVariant(value) : QVariant());
}

bool TField::AsBoolean() const {
  const QVariant v = storedValue();
  if (v.isNull()) return false;
  bool b;
  if (readBoolean(v, b)) return b;
  convertError(plainText(v), "boolean value");
}

void TField::SetAsBoolean(bool value) {
  // Fields that are neither Boolean nor numeric get a word instead of a bool; readBoolean
  // understands both forms, so AsBoolean reads either back.
  if (dataType_ == FT::ftBoolean || IsNumeric())
    SetValue(value);
  else
    SetValue(value ? QStringLiteral("True") : QStringLiteral("False"));
}

QByteArray TField::AsBytes() const {
  const QVariant v = storedValue();
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return v.isNull() ? QByteArray() : plainText(v).toUtf8();
}

void TField::SetAsBytes(const QByteArray &value) {
  // Empty content becomes NULL here, because toStored passes a byte array through as it is.
  SetValue(value.isEmpty() ? QVariant() : QVariant(value));
}

QVariant TField::OldValue() const { return dataSet_ ? dataSet_->OldValue(fieldName_) : QVariant(); }
