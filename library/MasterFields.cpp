#include "library/MasterFields.h"

#include "library/QZGlobals.h"
#include "library/QZQueryUnit.h"
#include "platform/db/Schema.h"

namespace qz::masterfields {

namespace {

const QString kMasterTable = QStringLiteral("QZ_ARCHIVE_MASTER_TABLE");
const QString kSortFlag = QStringLiteral("是");

TFieldsData entry(const QString &name, const QString &caption, const QString &kind,
                  const QString &findCode, bool visible, int width = 0) {
  TFieldsData e = shownColumn(name, caption, kind, findCode);
  e.Visible = visible;
  e.DisplayWidth = width;
  return e;
}

QString text(TDataSet *definitions, const char *column) {
  return definitions->FieldByName(QString::fromLatin1(column))->AsString();
}

}  // namespace

const QList<DefaultDefinition> &defaultDefinitions() {
  static const QList<DefaultDefinition> rows = {
      {"ARCHIVE_ID", "档案编号", "String", "T", 30, 20, 1},
      {"ARCHIVE_NAME", "档案名称", "String", "T", 180, 60, 2},
      {"DATE_FIELD1", "档案日期", "Date", "D", 0, 10, 5},
      {"TEXT_FIELD1", "保密等级", "String", "DT", 50, 20, 6},
      {"TEXT_FIELD2", "存放位置", "String", "DT", 50, 20, 7},
      {"TEXT_NOTE", "档案备注", "String", "T", 255, 120, 21},
  };
  return rows;
}

void writeDefaultDefinitions(TQZQuery *definitions) {
  for (const DefaultDefinition &d : defaultDefinitions()) {
    try {
      definitions->AppendRecord();
      definitions->FieldByName(QStringLiteral("FIELD_NAME"))
          ->SetAsString(QString::fromLatin1(d.FieldName));
      definitions->FieldByName(QStringLiteral("FIELD_DISPLAY_NAME"))
          ->SetAsString(QString::fromUtf8(d.DisplayName));
      definitions->FieldByName(QStringLiteral("FIELD_TYPE"))
          ->SetAsString(QString::fromLatin1(d.Type));
      definitions->FieldByName(QStringLiteral("FIELD_FIND_TYPE"))
          ->SetAsString(QString::fromLatin1(d.FindType));
      definitions->FieldByName(QStringLiteral("FIELD_WIDTH"))->SetAsInteger(d.Width);
      definitions->FieldByName(QStringLiteral("FIELD_DISPLAY_WIDTH"))->SetAsInteger(d.DisplayWidth);
      definitions->FieldByName(QStringLiteral("FIELD_ORDER"))->SetAsInteger(d.Order);
      definitions->FieldByName(QStringLiteral("FIELD_ORDER_TYPE"))->SetAsString(kSortFlag);
      definitions->PostRecord();
    } catch (...) {
      // The row being written is given up; the others are still written.
      try {
        definitions->CancelRecord();
      } catch (...) {
      }
    }
  }
  definitions->First();
}

QString FieldTypeToGridKind(const QString &fieldType) {
  if (fieldType == QLatin1String("Integer") || fieldType == QLatin1String("Float"))
    return QStringLiteral("N");
  if (fieldType == QLatin1String("Date")) return QStringLiteral("D");
  return QStringLiteral("C");
}

bool isMasterColumn(const QString &name) {
  return !name.isEmpty() && qz::db::findColumn(kMasterTable, name) != nullptr;
}

TFieldsData definitionEntry(TDataSet *definitions) {
  const QString name = text(definitions, "FIELD_NAME").trimmed();
  TFieldsData e = entry(
      name, text(definitions, "FIELD_DISPLAY_NAME"),
      FieldTypeToGridKind(text(definitions, "FIELD_TYPE")), text(definitions, "FIELD_FIND_TYPE"),
      true, definitions->FieldByName(QStringLiteral("FIELD_DISPLAY_WIDTH"))->AsInteger());
  if (name == QLatin1String("ARCHIVE_ID"))
    e.FooterText = QStringLiteral("@Count");
  else if (e.Kind == QLatin1String("N"))
    e.FooterText = QStringLiteral("@Sum");
  return e;
}

MasterColumns buildMasterFieldsData(TQZQuery *definitions, TFieldsDataArray &fieldsData) {
  for (TFieldsData &e : fieldsData) e = TFieldsData();
  MasterColumns columns;

  int next = 0;
  auto add = [&](const TFieldsData &e) {
    if (next < fieldsData.size()) fieldsData[next++] = e;
  };
  TFieldsData type = entry(QStringLiteral("ARCHIVE_TYPE_NAME"), QStringLiteral("档案类别"),
                           QStringLiteral("C"), QStringLiteral("BS"), true, 20);
  type.FooterText = QStringLiteral("合计");
  add(type);

  // The fixed entries that follow the definitions take their places in the array.
  const int fixedCount = 6;
  if (definitions && definitions->Active()) {
    definitions->DisableControls();
    definitions->First();
    while (!definitions->Eof()) {
      const TFieldsData e = definitionEntry(definitions);
      if (isMasterColumn(e.FieldName) && next < fieldsData.size() - fixedCount) {
        add(e);
        columns.DefinitionFields << e.FieldName;
        if (text(definitions, "FIELD_ORDER_TYPE") == kSortFlag) {
          columns.SortCaptions << e.Caption;
          columns.SortFields << e.FieldName;
        }
        const int slot = MasterCaptionIndex(e.FieldName);
        if (slot >= 0) MasterFieldCaptions[slot] = e.Caption;
      }
      definitions->Next();
    }
    definitions->First();
    definitions->EnableControls();
  }

  add(entry(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员"), QStringLiteral("C"),
            QStringLiteral("T"), true));
  add(entry(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), QStringLiteral("D"),
            QStringLiteral("D"), true));
  add(entry(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), QStringLiteral("C"),
            QStringLiteral("T"), true));
  add(entry(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), QStringLiteral("D"),
            QStringLiteral("D"), true));
  add(entry(QStringLiteral("ARCHIVE_RECORD_ID"), QStringLiteral("记录编号"), QStringLiteral("C"),
            QString(), false));
  add(entry(QStringLiteral("ARCHIVE_TYPE_ID"), QStringLiteral("ARCHIVE_TYPE_ID"),
            QStringLiteral("C"), QString(), false));
  return columns;
}

}  // namespace qz::masterfields
