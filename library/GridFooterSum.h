#pragma once
// The running values of a grid footer over the rows of a dataset: the count of values that are
// not null, and their sum kept exactly to the decimals of the values (at most 8; a value with
// more is rounded to 8, halves away from zero), so that 0.1 + 0.2 sums to 0.3 and a million
// additions carry no floating-point remainder.
#include <QString>
#include <QVariant>

namespace qz {

class FooterSum {
 public:
  static constexpr int MaxDecimals = 8;

  // Adds a value as the dataset stores it (null values are skipped): numbers as they are,
  // texts read as money texts (unreadable ones count as 0).
  void add(const QVariant &stored);
  // Counts a value that is not null, without reading it.
  void count(const QVariant &stored);
  qint64 count() const { return count_; }
  // The largest count of decimals among the values (at most 8).
  int decimals() const { return decimals_; }
  // The sum in its shortest form ("3.25", "0.6", "-12").
  QString text() const;
  double toDouble() const;

 private:
  void addUnits(__int128 units, int decimals);
  void addDouble(double value);
  bool addText(const QString &text);

  __int128 units_ = 0;  // the sum in units of 10^-8
  qint64 count_ = 0;
  int decimals_ = 0;
};

}  // namespace qz
