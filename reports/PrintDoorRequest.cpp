/*
 * Builds single export items and lays a sub-list's print fields into the shared list.
 */
#include "reports/PrintDoorRequest.h"

namespace qz::printdoor {

TExcelFieldName excelItem(const QString &name, const QString &caption) {
  TExcelFieldName item;
  item.Name = name;
  item.Caption = caption;
  return item;
}

void placeSubListPrintFields(TPrintFieldsArray &shared, const TPrintFieldsArray &own) {
  if (shared.size() < SharedPrintFieldCount) shared.resize(SharedPrintFieldCount);
  for (int i = FirstSubListPrintField; i < SharedPrintFieldCount; ++i) shared[i] = TPrintFields();
  const int room = SharedPrintFieldCount - FirstSubListPrintField;
  // With 62 places, own.at(0) lands in entry 48 and own.at(61) in entry 109; a 63rd field is left
  // out.
  for (int i = 0; i < own.size() && i < room; ++i) shared[FirstSubListPrintField + i] = own.at(i);
}

}  // namespace qz::printdoor
