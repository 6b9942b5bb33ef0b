#include "reports/PrintDoor.h"

namespace qz::printdoor {

namespace {

PrintDoor &installedDoor() {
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

}  // namespace qz::printdoor
