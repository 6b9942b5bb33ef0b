// The steps of TQZQuery that find the window's controls: by name for the control that starts
// an edit, by the field they show for the one that takes the focus after a refusal.
#include "library/QZEditUnit.h"
#include "library/QZQueryUnit.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/OwnedComponents.h"
#include "platform/ui/Tag.h"

void TQZQuery::FocusActiveControl() {
  if (BatchMode || ActiveControl.isEmpty()) return;
  for (QWidget *control : qz::ownedComponents<QWidget>(owner_)) {
    if (control->objectName() != ActiveControl) continue;
    if (qz::tag(control) != 5) control->setFocus(Qt::OtherFocusReason);
    return;
  }
}

namespace {

template <class Control>
bool markAs(QObject *component, TColor color) {
  if (auto *control = qobject_cast<Control *>(component)) {
    control->SetColor(color);
    return true;
  }
  return false;
}

}  // namespace

void TQZQuery::MarkActiveControl() {
  if (BatchMode || ActiveControl.isEmpty()) return;
  for (QObject *component : qz::ownedComponents(owner_)) {
    if (component->objectName() != ActiveControl) continue;
    if (markAs<TQZEdit>(component, ColorOnFocus) || markAs<TQZDBEdit>(component, ColorOnFocus) ||
        markAs<TQZComboBox>(component, ColorOnFocus) ||
        markAs<TQZDBComboBox>(component, ColorOnFocus) ||
        markAs<TQZDBLookupComboBox>(component, ColorOnFocus) ||
        markAs<TQZDBLookupListBox>(component, ColorOnFocus) ||
        markAs<TQZListBox>(component, ColorOnFocus) ||
        markAs<TQZCustomComboEdit>(component, ColorOnFocus))
      return;
  }
}

namespace {

// The data source and field of a data-aware control that can take the focus for a field.
bool boundTo(QObject *component, TDataSource *&source, QString &field) {
  if (auto *edit = qobject_cast<TDBEdit *>(component)) {
    source = edit->DataSource();
    field = edit->DataField();
  } else if (auto *box = qobject_cast<TDBComboBox *>(component)) {
    source = box->DataSource();
    field = box->DataField();
  } else if (auto *comboEdit = qobject_cast<TQZDBComboEdit *>(component)) {
    source = comboEdit->DataSource();
    field = comboEdit->DataField();
  } else if (auto *lookup = qobject_cast<TDBLookupComboBox *>(component)) {
    source = lookup->DataSource();
    field = lookup->DataField();
  } else {
    return false;
  }
  return true;
}

}  // namespace

void TQZQuery::FocusFieldControl(const QString &fieldName) {
  for (QObject *component : qz::ownedComponents(owner_)) {
    const int tag = qz::tag(component);
    if (tag != 0 && tag != 500 && tag != 2 && tag != 502) continue;
    TDataSource *source = nullptr;
    QString field;
    if (!boundTo(component, source, field)) continue;
    if (!source || source->DataSet() != this || field != fieldName) continue;
    static_cast<QWidget *>(component)->setFocus(Qt::OtherFocusReason);
    return;
  }
}
