/*
 * Holds one process-wide door that callers install, query and show, and builds the export and
 * print field lists. An empty std::function stands for no door, so installing, removing and
 * testing all work on the same object.
 */
#include "reports/PrintDoor.h"

namespace qz::printdoor {

namespace {

PrintDoor &installedDoor() {
  // Built on the first call, so a door can also be installed during the static initialization of
  // another unit.
  static PrintDoor door;
  return door;
}

}  // namespace

void installPrintDoor(PrintDoor door) { installedDoor() = std::move(door); }

bool printDoorInstalled() { return bool(installedDoor()); }

bool showPrintDoor(const PrintDoorFields &fields) {
  // A copy, so that a door that installs another while it is shown runs to its end.
  const PrintDoor door = installedDoor();
  if (!door) return false;
  door(fields);
  return true;
}

TExcelFieldArray excelFieldsOf(const TPrintFieldsArray &printFields) {
  TExcelFieldArray fields;
  fields.reserve(printFields.size());
  for (const TPrintFields &field : printFields)
    fields.append({field.FieldName, QString(), field.Caption});
  return fields;
}

TExcelFieldName excelItem(const QString &name, const QString &caption) {
  TExcelFieldName item;
  item.Name = name;
  item.Caption = caption;
  return item;
}

void placeSubListPrintFields(TPrintFieldsArray &shared, const TPrintFieldsArray &own) {
  if (shared.size() < SharedPrintFieldCount) shared.resize(SharedPrintFieldCount);
  for (int i = FirstSubListPrintField; i < SharedPrintFieldCount; ++i) shared[i] = TPrintFields();
  // 110 - 48 = 62 places; own fields beyond them are dropped.
  const int room = SharedPrintFieldCount - FirstSubListPrintField;
  for (int i = 0; i < own.size() && i < room; ++i) shared[FirstSubListPrintField + i] = own.at(i);
}

}  // namespace qz::printdoor
