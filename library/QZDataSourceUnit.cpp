/*
 * Sets the read-only state, enabled state and colours of a window's controls from the dataset's
 * state and each control's tag. Activate() puts HandleStateChange() in front of the window's own
 * state handler. While ActiveColor is set, each change updates the controls, then the buttons,
 * then applies the rights; the window's handler runs last in either case. The order matters,
 * because the buttons are first set from the state alone and the rights can then only switch them
 * off.
 */
#include "library/QZDataSourceUnit.h"

#include "library/QZEditUnit.h"
#include "library/QZLEditUnit.h"
#include "platform/ui/OwnedComponents.h"
#include "platform/ui/Tag.h"

namespace {

// Selects the controls one pass touches: Master skips detail tags, Detail skips the others, and
// Window does not divide them.
enum class Mode { Master, Detail, Window };

// The test goes by class name through the meta-object, so no grid header is needed here. Renaming
// either grid class would make it fail without a compile error.
bool isGrid(const QObject *object) {
  return object->inherits("TQZDBGrid") || object->inherits("TQZNDBGrid");
}

// Only the data edit has a lock: read-only, and out of the tab order.
void lock(QWidget *control) {
  if (auto *edit = qobject_cast<TQZDBEdit *>(control)) {
    edit->SetReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
  }
}

void enable(const QPointer<QAbstractButton> &button, bool enabled) {
  if (button) button->setEnabled(enabled);
}

// Combines the right with the button's present state: an enabled button stays enabled only with
// the right, and a disabled one stays disabled even with it. A right granted later therefore shows
// only after applyToButtons() has run again.
void narrow(const QPointer<QAbstractButton> &button, bool right) {
  if (button) button->setEnabled(button->isEnabled() && right);
}

}  // namespace

TQZDataSource::TQZDataSource(QObject *owner) : TDataSource(owner), owner_(owner) {
  AutoEdit = false;
}

TQZDataSource::~TQZDataSource() { windowStateChange_ = nullptr; }

// Every state other than insert and edit counts as browsing.
bool TQZDataSource::browsing() const {
  const TDataSetState state = State();
  return state != TDataSetState::dsInsert && state != TDataSetState::dsEdit;
}

void TQZDataSource::Activate() {
  // A second installation would save this object's own handler as the window's, and
  // HandleStateChange() would then call itself without end.
  if (installed_) return;
  installed_ = true;
  // The window must assign its OnStateChange before Activate(); assigning it afterwards would
  // replace HandleStateChange() and stop the updates.
  windowStateChange_ = OnStateChange;
  OnStateChange = [this](QObject *sender) { HandleStateChange(sender); };
  HandleStateChange(nullptr);
}

void TQZDataSource::HandleStateChange(QObject *sender) {
  if (activeColor_) {
    ApplyStateToControls();
    applyToButtons();
    ApplyRights();
  }
  // The call goes through a local copy, so the function object stays alive even if
  // windowStateChange_ is cleared while it runs.
  const auto handler = windowStateChange_;
  if (handler) handler(sender);
}

// Sets each button from the state without regard to its earlier value. In dsEdit, for example,
// Button_Save becomes enabled and Button_Edit disabled; ApplyRights() must follow to take the
// rights into account.
void TQZDataSource::applyToButtons() {
  const bool browse = browsing();
  for (const QPointer<QAbstractButton> *button :
       {&Button_Add,   &Button_New,   &Button_Edit,  &Button_Delete, &Button_Prior, &Button_Next,
        &Button_First, &Button_Last,  &Button_Print, &Button_Find,   &Button_Check, &Button_Close,
        &ButtonNew,    &ButtonAdd,    &ButtonEdit,   &ButtonPrint,   &ButtonCheck,  &ButtonFind,
        &ButtonOther,  &ButtonDelete, &ButtonPrior,  &ButtonNext,    &ButtonFirst,  &ButtonLast,
        &SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4,  &SpeedButton5})
    enable(*button, browse);
  for (const QPointer<QAbstractButton> *button :
       {&Button_Save, &Button_Cancel, &ButtonSave, &ButtonCancel})
    enable(*button, !browse);
}

void TQZDataSource::ApplyRights() {
  for (const auto *button : {&ButtonNew, &ButtonAdd, &Button_Add, &Button_New})
    narrow(*button, RightAdd);
  for (const auto *button : {&ButtonEdit, &Button_Edit}) narrow(*button, RightEdit);
  for (const auto *button : {&ButtonPrint, &Button_Print}) narrow(*button, RightPrint);
  for (const auto *button : {&ButtonCheck, &Button_Check}) narrow(*button, RightCheck);
  for (const auto *button : {&ButtonDelete, &Button_Delete}) narrow(*button, RightDelete);
}

void TQZDataSource::ApplyStateToControls() {
  using namespace qz::tags;
  const bool browse = browsing();
  // While browsing, both colours are the browse colour, so a focused control does not stand out;
  // while editing, the focus colour differs from the edit colour if the window set it so.
  const TColor c = browse ? browseColor_ : editColor_;
  const TColor f = browse ? browseColor_ : colorOnFocus_;
  // If both flags are set, master mode wins.
  const Mode mode = IS_MASTER_CHANGE   ? Mode::Master
                    : IS_DETAIL_CHANGE ? Mode::Detail
                                       : Mode::Window;
  const bool detail = mode == Mode::Detail;
  // Detail controls follow the master rules with shifted tags: always read-only is 2 for a master
  // control and 502 for a detail one, and 6 and 7 become 506 and 507.
  const int offset = detail ? DetailTagOffset : 0;
  const int r = offset + AlwaysReadOnly;
  const int x6 = offset + ButtonWhileBrowsing;
  const int x7 = offset + ButtonWhileBrowsingReadOnlyText;

  for (QObject *component : qz::ownedComponents(owner_)) {
    auto *control = qobject_cast<QWidget *>(component);
    if (!control) continue;
    const int tag = qz::tag(control);
    // Grids are switched before the tag filter below, so a grid with a detail tag is disabled
    // during editing even in master mode.
    if (isGrid(control) && tag != UnlockedGrid) control->setEnabled(browse);

    // Inside this switch, continue moves on to the next component and leaves the control as it is
    // now, while break goes on to the rules by control class.
    switch (mode) {
      case Mode::Master:
        if (isDetailTag(tag)) continue;
        if (tag == LockedEdit || tag == LockedEditToo) {
          lock(control);
          continue;
        }
        break;
      case Mode::Detail:
        if (!isDetailTag(tag)) continue;
        if (tag == DetailTagOffset + LockedEdit || tag == DetailTagOffset + LockedEditToo) {
          lock(control);
          continue;
        }
        break;
      case Mode::Window:
        if (tag == EnabledWhileBrowsingToo || tag == EnabledWhileBrowsing) {
          control->setEnabled(browse);
          continue;
        }
        if (tag == Untouched) continue;
        if (tag == LockedEdit || tag == LockedEditToo) {
          lock(control);
          continue;
        }
        break;
    }

    const bool readOnly = tag == r || browse;
    // In master mode tag 5 exempts the edits with a button or a caption label.
    const bool exempt = mode == Mode::Master && tag == EnabledWhileBrowsing;
    // qobject_cast also matches derived classes and the first fitting branch wins, so
    // TQZDBComboEdit is handled by the TQZCustomComboEdit branch.
    if (auto *plainEdit = qobject_cast<TQZEdit *>(control)) {
      plainEdit->SetReadOnly(readOnly);
      qz::giveColours(plainEdit, c, f);
    } else if (auto *dbEdit = qobject_cast<TQZDBEdit *>(control)) {
      dbEdit->SetReadOnly(readOnly);
      qz::giveColours(dbEdit, c, f);
    } else if (auto *dbBox = qobject_cast<TQZDBComboBox *>(control)) {
      dbBox->SetReadOnly(readOnly);
      qz::giveColours(dbBox, c, f);
    } else if (auto *comboEdit = qobject_cast<TQZCustomComboEdit *>(control)) {
      // TQZDBComboEdit and TQZComboEdit.
      if (exempt) continue;
      bool textReadOnly = readOnly;
      bool button = !browse;
      // Tags 6 and 7 reverse the button rule. While browsing, the text is read-only but the button
      // works; while editing, the button is off, and only tag 6 leaves the text writable here.
      if (tag == x6) button = browse;
      if (tag == x7) {
        button = browse;
        textReadOnly = true;
      }
      comboEdit->SetReadOnly(textReadOnly);
      comboEdit->SetButtonEnabled(button);
      qz::giveColours(comboEdit, c, f);
    } else if (auto *labelEdit = qobject_cast<TQZLCustomComboEdit *>(control)) {
      // TQZLDBComboEdit and TQZLComboEdit.
      if (exempt) continue;
      labelEdit->SetReadOnly(readOnly || tag == x7);
      qz::giveColours(labelEdit, c, f);
    } else if (auto *lookupList = qobject_cast<TQZDBLookupListBox *>(control)) {
      bool listReadOnly = browse;
      if (tag == r) listReadOnly = detail;
      if (tag == WritableLookup) listReadOnly = false;
      lookupList->SetReadOnly(listReadOnly);
      qz::giveColours(lookupList, c, f);
    } else if (auto *lookupBox = qobject_cast<TQZDBLookupComboBox *>(control)) {
      lookupBox->SetReadOnly(tag == r || tag == WritableLookup ? false : browse);
      qz::giveColours(lookupBox, c, f);
    } else if (auto *listBox = qobject_cast<TQZListBox *>(control)) {
      listBox->setEnabled(tag == r || browse);
      qz::giveColours(listBox, c, f);
    } else if (auto *comboBox = qobject_cast<TQZComboBox *>(control)) {
      comboBox->setEnabled(tag == r || browse);
      qz::giveColours(comboBox, c, f);
    }

    // Master and detail mode: the data-aware edits with a button or label keep only the
    // button rule of tag 7/507; their text follows the state.
    if (mode != Mode::Window && !exempt) {
      if (auto *dbComboEdit = qobject_cast<TQZDBComboEdit *>(control)) {
        dbComboEdit->SetReadOnly(readOnly);
        qz::giveColours(dbComboEdit, c, f);
      } else if (auto *dbLabelEdit = qobject_cast<TQZLDBComboEdit *>(control)) {
        dbLabelEdit->SetReadOnly(readOnly);
        qz::giveColours(dbLabelEdit, c, f);
      }
    }
  }
}

void qz::prepareDataSource(TQZDataSource &dataSource, const DataSourceRights &rights,
                           TColor editColor, TColor browseColor, TColor focusColor) {
  dataSource.Activate();
  dataSource.RightAdd = rights.Add;
  dataSource.RightEdit = rights.Edit;
  dataSource.RightDelete = rights.Delete;
  dataSource.RightPrint = rights.Print;
  dataSource.RightCheck = rights.Check;
  // Activate() may already have set the buttons, but with the earlier rights, so the new ones have
  // to be applied here.
  dataSource.ApplyRights();
  // The colours are only stored; the controls receive them the next time ApplyStateToControls()
  // runs.
  dataSource.SetEditColor(editColor);
  dataSource.SetBrowseColor(browseColor);
  dataSource.SetColorOnFocus(focusColor);
}
