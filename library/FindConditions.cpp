/*
 * Turns what the user enters in a find dialog into SQL condition text and a readable line. The
 * field's FindCode steers it all: fieldSetup chooses the controls for it, valueButtonAction what
 * the value button opens, and buildCondition checks the input and lets Builder write the fragment
 * for the dialect. FindConditionList then collects fragments and lines in step, each fragment
 * carrying its own connector. finish has to run before joinConditions, since it takes the
 * connector off the first fragment. Nothing here runs a query.
 */
#include "library/FindConditions.h"

#include <QDate>
#include <QRegularExpression>

namespace qz::find {
namespace {

// The relation is recognised by this text, not by its operator, so defaultFindRelations and
// Builder must share the constant.
const QString kLike = QStringLiteral("相似");
const QString kEquals = QStringLiteral("等于");

const QString kNeedField = QStringLiteral("必须有一个查找字段");
const QString kNeedRelation = QStringLiteral("必须有一个查找关系");
const QString kNeedValue = QStringLiteral("必须有一个查找的值");
const QString kNeedYear = QStringLiteral("必须有一个查找的年份");
const QString kBadYear = QStringLiteral("错误的年份,正确的年份如2000年是:“2000”");
const QString kNeedMonth = QStringLiteral("必须有一个查找的月份");
const QString kBadMonth = QStringLiteral("错误的月份,正确的月份如8月是:“08”");
const QString kNeedDate = QStringLiteral("必须有一个查找的日期");
const QString kBadDate =
    QStringLiteral("错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”");
const QString kMustPick = QStringLiteral("必须从弹出的窗口里选择一个值");
const QString kPickedChanged = QStringLiteral("选择出来的值不能改变");
const QString kNeedConnector = QStringLiteral("必须有一个查找逻辑");

// A plain decimal number, as it may stand unquoted in SQL; nothing else passes.
bool readNumber(const QString &text, QString *number) {
  // Accepts "5", "-1.50", "3." and ".5"; refuses "1e5", "1,000" and a lone sign. The result is the
  // trimmed text, and on failure the out value stays untouched.
  static const QRegularExpression pattern(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
  const QString trimmed = text.trimmed();
  if (!pattern.match(trimmed).hasMatch()) return false;
  *number = trimmed;
  return true;
}

bool allDigits(const QString &text) {
  if (text.isEmpty()) return false;
  // Only ASCII digits count, so full-width digits are refused.
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

struct Refusal {
  QString message;
  FindControl focus;
};

// Builds one fragment; a refusal leaves through the exception-free Refusal out parameter.
class Builder {
 public:
  Builder(const TFieldsData &field, const FindInput &input, const QString &relationOperator,
          TSqlType sqlDialect, FindDialogKind dialogKind)
      : f(field),
        in(input),
        op(relationOperator),
        dialect(sqlDialect),
        dialog(dialogKind),
        like(input.relationText == kLike),
        C(fieldColumn(field)) {}

  // References, not copies: the field and the input must outlive the builder.
  const TFieldsData &f;
  const FindInput &in;
  // In the multi dialog this already ends in a blank, so fragments there show two blanks after the
  // operator.
  QString op;
  TSqlType dialect;
  FindDialogKind dialog;
  bool like;
  QString C;
  Refusal refusal;
  FindOutcome out;

  // Returns false so that a check can store its message and leave in one statement.
  bool refuse(const QString &message, FindControl focus) {
    refusal = {message, focus};
    return false;
  }

  // The value part of "相似" / character / other comparisons, shared by most codes.
  bool valueOperand(const QString &value, FindControl focus, QString *operand) {
    // "相似" comes first: it makes a quoted pattern for number fields too, so 12 becomes '%12%'.
    // Otherwise kind "C" is quoted, and any other kind must read as a number because it goes into
    // the SQL without quotes.
    if (like) {
      *operand = QuotedStr(QLatin1Char('%') + value + QLatin1Char('%'));
    } else if (f.Kind == QLatin1String("C")) {
      *operand = QuotedStr(value);
    } else if (!readNumber(value, operand)) {
      return refuse(kNeedValue, focus);
    }
    return true;
  }

  // Writes column, operator, operand and closing. The blank test trims, but a character value is
  // searched for as typed, outer blanks included.
  bool typedValue(const QString &value, FindControl focus, const QString &closing) {
    if (value.trimmed().isEmpty()) return refuse(kNeedValue, focus);
    QString operand;
    if (!valueOperand(value, focus, &operand)) return false;
    QString column = C;
    // In SQL a NULL matches no comparison. On SQL Server the multi dialog therefore treats an
    // empty number as 0, so that "<= 5" also finds rows without a value.
    if (!like && f.Kind != QLatin1String("C") && dialog == FindDialogKind::Multi &&
        dialect == urSql_Server)
      column = QStringLiteral("ISNULL(") + C + QStringLiteral(",0)");
    out.fragment = column + ' ' + op + ' ' + operand + closing;
    return true;
  }

  // Compares a month as one value. Character columns are compared with text such as "2000年08月";
  // other columns are reduced to 100 × year + month, so 2000 and 08 give 200008. In that form
  // later months are larger across a year's end too: 200012 < 200101.
  bool yearMonth() {
    const QString year = in.year.trimmed();
    const QString month = in.month.trimmed();
    const bool character = f.Kind == QLatin1String("C");
    if (in.year.isEmpty()) return refuse(kNeedYear, FindControl::YearEdit);
    // A character field needs only the right length here; the digits are demanded where toInt
    // reads them further down.
    if (year.size() != 4 || (!character && !allDigits(year)))
      return refuse(kBadYear, FindControl::YearEdit);
    if (in.month.isEmpty()) return refuse(kNeedMonth, FindControl::MonthEdit);
    if (month.size() != 2 || (!character && !allDigits(month)))
      return refuse(kBadMonth, FindControl::MonthEdit);
    const QString yearMonthText = year + QStringLiteral("年") + month + QStringLiteral("月");
    out.displayValue = yearMonthText;
    if (character) {
      const QString column =
          (dialog == FindDialogKind::Multi && dialect == urStandard) ? f.FieldName : C;
      out.fragment = column + ' ' + op + ' ' + QuotedStr(yearMonthText);
      return true;
    }
    const QString key = QString::number(100 * year.toInt() + month.toInt());
    // Each branch writes only the left side, in the dialect's own date functions; operator and key
    // are added once after the switch.
    switch (dialect) {
      case urStandard:
        out.fragment = QStringLiteral("100 *  Extract(YEAR FROM ") + C +
                       QStringLiteral(") +  EXTRACT(MONTH FROM ") + C + ')';
        break;
      case urSql_Server:
        out.fragment = QStringLiteral("100 * Datepart(yy,") + C +
                       QStringLiteral(") +  Datepart(mm,") + C + ')';
        break;
      case urAccess:
        out.fragment = QStringLiteral("100 * YEAR(") + C + QStringLiteral(") +  MONTH(") + C + ')';
        break;
    }
    out.fragment += ' ' + op + ' ' + key;
    return true;
  }

  // The checked date of "D" and "DLS", with its key 10000 × year + 100 × month + day.
  bool checkedDate(QDate *date) {
    const QString text = in.date.trimmed();
    // Empty and malformed input get different messages, so the empty test must come before the
    // parse. The length test holds the text to the full ten characters.
    if (text.isEmpty()) return refuse(kNeedDate, FindControl::DateEdit);
    *date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (text.size() != 10 || !date->isValid()) return refuse(kBadDate, FindControl::DateEdit);
    return true;
  }

  static QString dateKey(const QDate &date) {
    return QString::number(10000 * date.year() + 100 * date.month() + date.day());
  }
  static QString isoDate(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

  // The day as one number, the counterpart of dateKey: 2000-08-08 gives 10000 × 2000 + 100 × 8 + 8
  // = 20000808. The first two terms share a bracket and the day is added outside it.
  QString standardDayExpression(const QString &column) const {
    return QStringLiteral("(10000 * EXTRACT(YEAR FROM ") + column + ')' +
           QStringLiteral(" +100 * EXTRACT(Month FROM ") + column + QStringLiteral("))") +
           QStringLiteral(" + EXTRACT(DAY FROM ") + column + ')';
  }
  QString accessDayExpression(const QString &column) const {
    return QStringLiteral("(10000 * YEAR(") + column + ')' + QStringLiteral(" +100 * MONTH(") +
           column + QStringLiteral("))") + QStringLiteral(" + DAY(") + column + ')';
  }

  bool dayDate() {
    QDate date;
    if (!checkedDate(&date)) return false;
    out.displayValue = in.date;
    // A field of another kind is compared as a date column.
    if (f.Kind == QLatin1String("C")) {
      // ISO text sorts in date order, so the greater and less relations work on a character column
      // holding dates in this form.
      out.fragment = C + ' ' + op + ' ' + QuotedStr(isoDate(date));
      return true;
    }
    switch (dialect) {
      case urStandard:
        out.fragment = standardDayExpression(C) + ' ' + op + ' ' + dateKey(date);
        break;
      case urSql_Server:
        out.fragment = C + ' ' + op + ' ' + QuotedStr(isoDate(date));
        break;
      case urAccess:
        out.fragment = accessDayExpression(C) + ' ' + op + ' ' + dateKey(date);
        break;
    }
    return true;
  }

  // The date form for a condition inside a bracket. The closing bracket is added here, so the
  // field's own name text has to open it. For urStandard and urAccess the date column comes from
  // SecondText and follows that name; SQL Server compares directly after the name.
  bool innerDayDate() {
    QDate date;
    if (!checkedDate(&date)) return false;
    out.displayValue = in.date;
    const QString &X = f.SecondText;
    switch (dialect) {
      case urStandard:
        out.fragment = C + ' ' + standardDayExpression(X) + ' ' + op + ' ' + dateKey(date) + ')';
        break;
      case urSql_Server:
        out.fragment = C + ' ' + op + ' ' + QuotedStr(isoDate(date)) + ')';
        break;
      case urAccess:
        out.fragment = C + ' ' + accessDayExpression(X) + ' ' + op + ' ' + dateKey(date) + ')';
        break;
    }
    return true;
  }

  // The shared first step of the codes that read the date editor. The display value is set before
  // the test, so it is filled on a refusal too.
  bool needDate() {
    out.displayValue = in.date;
    if (in.date.isEmpty()) return refuse(kNeedValue, FindControl::DateEdit);
    return true;
  }

  // Looks the value up in another table: the relation applies inside the sub-select, to
  // SubKeyColumn, while the outer column is tied to the result by IN. With "=" and A1 on a
  // character field it reads: second column IN (SELECT SubColumn FROM SubTable WHERE SubKeyColumn
  // = 'A1').
  bool subSelect() {
    if (!needDate()) return false;
    QString operand;
    if (like)
      operand = QuotedStr(QLatin1Char('%') + in.date + QLatin1Char('%'));
    else if (f.Kind == QLatin1String("C") || f.Kind == QLatin1String("D"))
      operand = QuotedStr(in.date);
    else if (!readNumber(in.date, &operand))
      return refuse(kNeedValue, FindControl::DateEdit);
    out.fragment = secondColumn(f) + QStringLiteral(" IN (SELECT ") + f.SubColumn +
                   QStringLiteral(" FROM ") + f.SubTable + QStringLiteral(" WHERE ") +
                   f.SubKeyColumn + ' ' + op + ' ' + operand + QStringLiteral(") ");
    return true;
  }

  bool pickedText(const QString &closing) {
    if (!needDate()) return false;
    QString operand;
    if (!valueOperand(in.date, FindControl::DateEdit, &operand)) return false;
    out.fragment = C + ' ' + op + ' ' + operand + closing;
    return true;
  }

  // Searches by the id behind the picked text, in the second column, while the line shown to the
  // user keeps the text.
  bool pickedId(const QString &closing) {
    if (!needDate()) return false;
    if (in.pickedId.isEmpty()) return refuse(kMustPick, FindControl::DateEdit);
    // The id belongs to the text as it was picked; once that text is edited the two no longer
    // match, and the search would be for something other than what is shown.
    if (in.date != in.pickedValue) return refuse(kPickedChanged, FindControl::DateEdit);
    QString operand;
    // Only a trailing % is added, so "相似" finds ids that begin with the picked one, unlike the
    // patterns for typed values, which match anywhere.
    if (like)
      operand = QuotedStr(in.pickedId + QLatin1Char('%'));
    else if (f.Kind == QLatin1String("C"))
      operand = QuotedStr(in.pickedId);
    else if (!readNumber(in.pickedId, &operand))
      return refuse(kMustPick, FindControl::DateEdit);
    out.fragment = secondColumn(f) + ' ' + op + ' ' + operand + closing;
    return true;
  }

  // Uses a condition text supplied by the picker, with two marks in it. Everything from "@" on is
  // cut off, and its presence fixes the relation to equals. A "*" is replaced by the comparison
  // built from the field, relation and value: "(*)" with column X, "=" and character value 5 gives
  // "(X = '5')" in the single dialog. Without "*" the text is the whole fragment.
  bool pickedCondition() {
    if (!needDate()) return false;
    QString condition = in.pickedCondition;
    // The relation changes are stored before the next refusal, because buildCondition hands them
    // on even when no fragment results.
    const int at = condition.indexOf(QLatin1Char('@'));
    if (at >= 0) {
      condition = condition.left(at);
      out.relationChange = RelationChange::FixEquals;
      out.relationEnabled = false;
    } else {
      out.relationChange = RelationChange::Enable;
      out.relationEnabled = true;
    }
    out.pickedCondition = condition;
    // Without a condition from the picker the fragment would be empty and break the statement.
    if (condition.trimmed().isEmpty()) return refuse(kMustPick, FindControl::DateEdit);
    const int star = condition.indexOf(QLatin1Char('*'));
    if (star < 0) {
      out.fragment = condition;
      return true;
    }
    QString operand;
    if (!valueOperand(in.date, FindControl::DateEdit, &operand)) return false;
    const QString F = C + ' ' + op + ' ' + operand;
    out.fragment = condition.left(star).trimmed() + F + condition.mid(star + 1, 255);
    return true;
  }

  // Takes the picker's condition whole; the relation plays no part. With the field name, the bare
  // name goes in front without its table alias, and the added bracket closes one that name or
  // condition must have opened.
  bool pickedWhole(bool withFieldName) {
    if (!needDate()) return false;
    const QString &condition = in.pickedCondition;
    if (condition.trimmed().isEmpty()) return refuse(kMustPick, FindControl::DateEdit);
    out.fragment = withFieldName ? f.FieldName + condition + QLatin1Char(')') : condition;
    return true;
  }

  // Always a LIKE search anywhere in the text, whatever relation was chosen, which agrees with the
  // fixed relation fieldSetup gives for "BT".
  bool typedLike() {
    if (!needDate()) return false;
    out.fragment = C + QStringLiteral(" LIKE ") +
                   QuotedStr(QLatin1Char('%') + in.date.trimmed() + QLatin1Char('%'));
    return true;
  }

  // Chooses the writer by FindCode. The code must arrive in upper case, as buildCondition passes
  // it, because the comparisons are exact. The codes tied to multi fall through to the refusal at
  // the end in the single dialog. A code added here also needs a branch in fieldSetup, and an
  // entry in valueButtonAction if it has a picker.
  bool build(const QString &code) {
    const bool multi = dialog == FindDialogKind::Multi;
    // Codes with "LS" stand inside a bracket opened by the field's own text, so the closing one is
    // added with the value.
    const QString listClosing = multi ? QStringLiteral(") ") : QStringLiteral(")");
    if (code == QLatin1String("T") || code == QLatin1String("LS") ||
        (multi && code == QLatin1String("LT"))) {
      out.displayValue = in.text;
      return typedValue(in.text, FindControl::TextEdit,
                        code == QLatin1String("LS") ? listClosing : QString());
    }
    if (code == QLatin1String("B") || code == QLatin1String("BLS") || code == QLatin1String("S")) {
      out.displayValue = in.listValue;
      return typedValue(in.listValue, FindControl::ValueList,
                        code == QLatin1String("BLS") ? listClosing : QString());
    }
    if (code == QLatin1String("Y")) return yearMonth();
    if (code == QLatin1String("D")) return dayDate();
    if (code == QLatin1String("DLS")) return innerDayDate();
    if (code == QLatin1String("DS")) return subSelect();
    if (code == QLatin1String("DSF") || code == QLatin1String("DT")) return pickedText(QString());
    if (multi && code == QLatin1String("LDT")) return pickedText(QStringLiteral(")"));
    if (code == QLatin1String("ES") || (multi && code == QLatin1String("ESB")))
      return pickedId(QString());
    if (code == QLatin1String("ELS")) return pickedId(QStringLiteral(")"));
    if (code == QLatin1String("BF")) return pickedCondition();
    if (code == QLatin1String("BS")) return pickedWhole(false);
    if (multi && code == QLatin1String("LBS")) return pickedWhole(true);
    if (multi && code == QLatin1String("BT")) return typedLike();
    // A code this dialog does not know shows no value editor: there is nothing to search for.
    return refuse(kNeedValue, FindControl::FieldList);
  }
};

}  // namespace

// Each entry holds the SQL operator first, then the name shown. buildCondition finds an entry by
// that name.
TFindConnectNamearray defaultFindRelations() {
  return {
      {QStringLiteral("Like"), kLike},
      {QStringLiteral("="), kEquals},
      {QStringLiteral("<>"), QStringLiteral("不等于")},
      {QStringLiteral("<="), QStringLiteral("小于等于")},
      {QStringLiteral(">="), QStringLiteral("大于等于")},
  };
}

// The column with its table alias in front when there is one: alias "a" and name "X" give "a.X".
QString fieldColumn(const TFieldsData &field) {
  return field.TableAlias.isEmpty() ? field.FieldName : field.TableAlias + '.' + field.FieldName;
}

QString secondColumn(const TFieldsData &field) {
  return field.TableAlias.isEmpty() ? field.SecondText : field.TableAlias + '.' + field.SecondText;
}

// An empty result means the field is not offered. A "Y" field goes by its SecondText, which is why
// buildCondition accepts that text as well as the caption.
QString offeredCaption(const TFieldsData &field) {
  const QString code = field.FindCode.trimmed();
  if (field.Caption.isEmpty() || code.isEmpty()) return QString();
  return code.toUpper() == QLatin1String("Y") ? field.SecondText : field.Caption;
}

// Describes the controls for a field without touching any widget. The branches mirror the codes in
// Builder::build, including those only the multi dialog knows. An unknown code matches no branch
// and returns the setup as it was constructed.
FieldSetup fieldSetup(const TFieldsData &field, FindDialogKind dialog) {
  const QString code = field.FindCode.toUpper();
  const bool multi = dialog == FindDialogKind::Multi;
  const bool number = field.Kind == QLatin1String("N");
  FieldSetup s;
  // Common part of the codes edited in the date control. It drops an earlier picked id, which
  // would belong to another field.
  auto picked = [&](FindControl editor) {
    s.handled = true;
    s.editor = editor;
    s.valueKind = code;
    s.clearPickedId = true;
    s.setPopupFieldName = true;
  };
  if (code == QLatin1String("T") || code == QLatin1String("LS") ||
      (multi && code == QLatin1String("LT"))) {
    s.handled = true;
    s.editor = FindControl::TextEdit;
    // "LT" is reported as "T", since both are edited alike; "LS" keeps its own name.
    s.valueKind = code == QLatin1String("LS") ? code : QStringLiteral("T");
    s.numericText = s.removeLike = number;
  } else if (code == QLatin1String("DT") || (multi && code == QLatin1String("LDT"))) {
    picked(FindControl::DateEdit);
    s.removeLike = number;
  } else if (code == QLatin1String("Y")) {
    s.handled = true;
    s.editor = FindControl::YearEdit;
    s.valueKind = code;
    s.removeLike = true;
  } else if (code == QLatin1String("D") || code == QLatin1String("DLS")) {
    picked(FindControl::DateEdit);
    // Dates are compared as whole days, for which a pattern relation has no use.
    s.removeLike = true;
  } else if (code == QLatin1String("DS") || code == QLatin1String("DSF")) {
    picked(FindControl::DateEdit);
  } else if (code == QLatin1String("ES") || code == QLatin1String("ELS")) {
    picked(FindControl::DateEdit);
    s.removeLike = true;
    s.tint = ValueTint::Red;
  } else if (multi && code == QLatin1String("ESB")) {
    picked(FindControl::DateEdit);
    // The text stays read-only because pickedId refuses a value that differs from the picked one.
    s.removeLike = s.dateReadOnly = true;
    s.tint = ValueTint::Blue;
  } else if (code == QLatin1String("BS") || (multi && code == QLatin1String("LBS"))) {
    picked(FindControl::DateEdit);
    s.relation = RelationRule::FixedEquals;
    s.dateReadOnly = true;
    s.tint = ValueTint::Blue;
  } else if (code == QLatin1String("BF")) {
    picked(FindControl::DateEdit);
    s.relation = RelationRule::PresetEquals;
    s.dateReadOnly = true;
    s.tint = ValueTint::Blue;
  } else if (multi && code == QLatin1String("BT")) {
    picked(FindControl::DateEdit);
    s.relation = RelationRule::FixedEquals;
  } else if (code == QLatin1String("B") || code == QLatin1String("BLS")) {
    s.handled = true;
    s.editor = FindControl::ValueList;
    s.valueKind = code;
    s.setPopupFieldName = true;
    s.removeLike = true;
    // Empty parts are dropped, so "A;B;" offers two choices and not a blank third.
    for (const QString &part : field.SecondText.split(QLatin1Char(';')))
      if (!part.isEmpty()) s.choices << part;
  } else if (code == QLatin1String("S")) {
    s.handled = true;
    s.editor = FindControl::ValueList;
    s.valueKind = code;
    s.fillBySelectSql = true;
  }
  return s;
}

// Kinds without a picker, such as "T" or "B", give None. The two lists differ because "LDT",
// "ESB", "LBS" and "BT" exist in the multi dialog only.
ValueButtonAction valueButtonAction(const QString &valueKind, FindDialogKind dialog) {
  const QString kind = valueKind.toUpper();
  if (kind == QLatin1String("D") || kind == QLatin1String("DLS"))
    return ValueButtonAction::DateDialog;
  static const QStringList multiPopups = {"DS",  "DSF", "DT",  "LDT", "ES", "ESB",
                                          "ELS", "BS",  "LBS", "BT",  "BF"};
  // "ELS" is offered by the single dialog too; without the picker its field could never be used.
  static const QStringList simplePopups = {"BF", "DS", "DSF", "BS", "ES", "DT", "ELS"};
  const QStringList &popups = dialog == FindDialogKind::Multi ? multiPopups : simplePopups;
  return popups.contains(kind) ? ValueButtonAction::Popup : ValueButtonAction::None;
}

// Checks in a fixed order: field text given, relation known, field known, then the value in
// Builder. The first failure sets the message and the control to focus, so the user is led through
// the dialog one control at a time.
FindOutcome buildCondition(const TFieldsDataArray &fields, const TFindConnectNamearray &relations,
                           const FindInput &input, TSqlType dialect, FindDialogKind dialog) {
  FindOutcome outcome;
  if (input.fieldText.trimmed().isEmpty()) {
    outcome.message = kNeedField;
    outcome.focus = FindControl::FieldList;
    return outcome;
  }
  const TFindConnectTypeName *relation = nullptr;
  for (const TFindConnectTypeName &r : relations)
    if (r.Name == input.relationText) {
      relation = &r;
      break;
    }
  if (input.relationText.trimmed().isEmpty() || !relation) {
    outcome.message = kNeedRelation;
    outcome.focus = FindControl::RelationList;
    return outcome;
  }
  const TFieldsData *field = nullptr;
  for (const TFieldsData &f : fields) {
    const bool yearField = f.FindCode.toUpper() == QLatin1String("Y");
    // The first match wins, so of two fields with the same caption only the earlier one can be
    // searched.
    if (f.Caption == input.fieldText || (yearField && f.SecondText == input.fieldText)) {
      field = &f;
      break;
    }
  }
  if (!field) {
    outcome.message = kNeedField;
    outcome.focus = FindControl::FieldList;
    return outcome;
  }
  const QString op =
      dialog == FindDialogKind::Multi ? relation->Operator + ' ' : relation->Operator;
  Builder builder(*field, input, op, dialect, dialog);
  // Starts from the input's state, so codes that do not change the picked condition or the
  // relation hand them back as they were.
  builder.out.pickedCondition = input.pickedCondition;
  builder.out.relationEnabled = input.relationEnabled;
  const bool built = builder.build(field->FindCode.toUpper());
  // Copied on a refusal as well: the display value and relation changes still reach the dialog,
  // and only the fragment is emptied below.
  outcome = builder.out;
  outcome.ok = built;
  if (!built) {
    outcome.message = builder.refusal.message;
    outcome.focus = builder.refusal.focus;
    outcome.fragment.clear();
  }
  return outcome;
}

// With the relation control disabled the line says "等于" whatever text the control holds. Each line
// starts with a blank, followed by the connector word if there is one; removeAt relies on that
// form.
QString conditionLine(Connector connector, const QString &fieldText, const QString &relationText,
                      bool relationEnabled, const QString &displayValue) {
  QString head = QStringLiteral(" ");
  if (connector == Connector::And) head = QStringLiteral(" 并且 ");
  if (connector == Connector::Or) head = QStringLiteral(" 或着 ");
  if (!relationEnabled) {
    if (connector != Connector::None) head += ' ';
    return head + fieldText + QStringLiteral(" 等于 ") + displayValue;
  }
  return head + fieldText + ' ' + relationText + ' ' + displayValue;
}

// Expects an outcome that succeeded, as ok is not looked at here. The first condition drops
// whatever connector was chosen; each later one needs one, or nothing is added. The message
// pointer may be null.
bool FindConditionList::add(const FindOutcome &built, Connector connector, const FindInput &input,
                            QString *message) {
  if (lines_.isEmpty())
    connector = Connector::None;
  else if (connector == Connector::None) {
    if (message) *message = kNeedConnector;
    return false;
  }
  QString fragment = built.fragment;
  // The connector is kept inside the fragment, so the fragments can later be joined with nothing
  // between them.
  if (connector == Connector::And) fragment = QStringLiteral(" and ") + fragment;
  if (connector == Connector::Or) fragment = QStringLiteral(" or ") + fragment;
  fragments_ << fragment;
  lines_ << conditionLine(connector, input.fieldText, input.relationText, built.relationEnabled,
                          built.displayValue);
  return true;
}

// Keeps both lists in step; an index out of range changes nothing. If the first line goes, the
// next one moves up and loses its connector word, so " 并且 X 等于 5" becomes " X 等于 5". Its fragment
// keeps the SQL connector until finish.
void FindConditionList::removeAt(int index) {
  if (index < 0 || index >= lines_.size()) return;
  lines_.removeAt(index);
  if (index < fragments_.size()) fragments_.removeAt(index);
  if (lines_.isEmpty()) return;
  QString &first = lines_.first();
  for (const QString &word : {QStringLiteral("并且"), QStringLiteral("或着")}) {
    if (first.startsWith(' ' + word)) {
      // The word and the blank after it go; the leading blank stays.
      first.remove(1, word.size() + (first.mid(1 + word.size(), 1) == QLatin1String(" ") ? 1 : 0));
      break;
    }
  }
}

// False means there is nothing to search for. A connector stands at the front only when an earlier
// first condition was removed.
bool FindConditionList::finish() {
  if (fragments_.isEmpty()) return false;
  QString &first = fragments_.first();
  // Four characters are all of " or " and leave one blank of " and ", which SQL ignores. A second
  // call finds no connector and changes nothing.
  if (first.startsWith(QLatin1String(" or ")) || first.startsWith(QLatin1String(" and ")))
    first.remove(0, 4);
  return true;
}

void FindConditionList::clear() {
  fragments_.clear();
  lines_.clear();
}

// The outer bracket lets the whole be combined with other conditions without an inner "or"
// reaching beyond it: "X = 1" and " or Y = 2" give "(X = 1 or Y = 2)".
QString joinConditions(const QStringList &fragments) {
  return QLatin1Char('(') + fragments.join(QString()) + QLatin1Char(')');
}

}  // namespace qz::find
