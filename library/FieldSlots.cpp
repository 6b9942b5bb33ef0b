/*
 * Builds the table of slot columns in code and answers the lookups from it. Each lookup builds the
 * catalogue anew for the given prefix and searches it in order, comparing whole strings, so a slot
 * changed in slotCatalogue changes in all of them. The position functions at the end are plain
 * arithmetic and use no catalogue.
 */
#include "library/FieldSlots.h"

namespace qz::fieldslots {

namespace {

const QString kString = QStringLiteral("String");
const QString kDate = QStringLiteral("Date");
const QString kFloat = QStringLiteral("Float");
const QString kTyped = QStringLiteral("T");
const QString kDated = QStringLiteral("D");

}  // namespace

// After the number, each entry gives the type, field width, display width and find type. The order
// here is also the order of slotChoiceTexts. The prefix goes into the column name only, never into
// the choice text.
QList<SlotSpec> slotCatalogue(const QString &prefix) {
  QList<SlotSpec> catalogue;
  for (int n = 1; n <= 12; ++n)
    catalogue.append({QString::number(n) + QStringLiteral("字符字段"),
                      prefix + QStringLiteral("TEXT_FIELD") + QString::number(n), SlotFamily::Text,
                      n, kString, 50, 20, kTyped});
  for (int n = 1; n <= 4; ++n)
    catalogue.append({QString::number(n) + QStringLiteral("日期字段"),
                      prefix + QStringLiteral("DATE_FIELD") + QString::number(n), SlotFamily::Date,
                      n, kDate, 0, 10, kDated});
  for (int n = 1; n <= 6; ++n)
    catalogue.append({QString::number(n) + QStringLiteral("数据字段"),
                      prefix + QStringLiteral("NUMBER_FIELD") + QString::number(n),
                      SlotFamily::Number, n, kFloat, 0, 10, kTyped});
  catalogue.append({QStringLiteral("编号字段"), prefix + QStringLiteral("ARCHIVE_ID"),
                    SlotFamily::Id, 0, kString, 30, 10, kTyped});
  catalogue.append({QStringLiteral("名称字段"), prefix + QStringLiteral("ARCHIVE_NAME"),
                    SlotFamily::Name, 0, kString, 180, 60, kTyped});
  catalogue.append({QStringLiteral("备注字段"), prefix + QStringLiteral("TEXT_NOTE"),
                    SlotFamily::Note, 0, kString, 255, 80, kTyped});
  return catalogue;
}

QStringList slotChoiceTexts() {
  QStringList texts;
  // An empty prefix will do, as only the choice texts are read.
  for (const SlotSpec &slot : slotCatalogue(QString())) texts.append(slot.ChoiceText);
  return texts;
}

std::optional<SlotSpec> slotOfColumn(const QString &column, const QString &prefix) {
  if (column.isEmpty()) return std::nullopt;
  // The prefix is part of the compared name: with "DETAIL_", "TEXT_FIELD3" finds nothing and
  // "DETAIL_TEXT_FIELD3" finds text slot 3.
  for (const SlotSpec &slot : slotCatalogue(prefix))
    if (slot.Column == column) return slot;
  return std::nullopt;
}

QString columnOfChoice(const QString &choiceText, const QString &prefix) {
  if (choiceText.isEmpty()) return QString();
  for (const SlotSpec &slot : slotCatalogue(prefix))
    if (slot.ChoiceText == choiceText) return slot.Column;
  return QString();
}

bool isSlotColumn(const QString &column, const QString &prefix) {
  return slotOfColumn(column, prefix).has_value();
}

QString SlotKindToFieldName(const QString &slotKindText, const QString &prefix) {
  return columnOfChoice(slotKindText, prefix);
}

bool DefaultFieldSpec(const QString &column, const QString &prefix, QString &fieldType,
                      QString &fieldWidth, QString &fieldDisplayWidth, QString &fieldFindType) {
  const std::optional<SlotSpec> slot = slotOfColumn(column, prefix);
  // Leaving before the first assignment keeps the caller's four values as they were.
  if (!slot) return false;
  fieldType = slot->FieldType;
  fieldWidth = QString::number(slot->FieldWidth);
  fieldDisplayWidth = QString::number(slot->FieldDisplayWidth);
  fieldFindType = slot->FieldFindType;
  return true;
}

int rowOfPosition(int position) {
  // Positions run along the rows, four to a row: 7 gives (7 - 1) / 4 + 1 = row 2, and below 6 % 4
  // + 1 = column 3. The note position 21 gives 0 in both.
  return position >= 1 && position <= 20 ? (position - 1) / 4 + 1 : 0;
}

int columnOfPosition(int position) {
  return position >= 1 && position <= 20 ? (position - 1) % 4 + 1 : 0;
}

}  // namespace qz::fieldslots
