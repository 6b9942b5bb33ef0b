#pragma once
// TQZDataSource: the data source between a window's TQZQuery and its controls. On every state
// change of the dataset it colours and locks or unlocks the window's controls by their Tag,
// enables the window's buttons for browsing or editing, and narrows them by the user's rights.
// Windows therefore never switch read-only states or buttons themselves.
//
// Tags: below 500 master controls, 500 and above detail controls; 2 and 502 always read-only;
// 3, 4, 503 and 504 locked data edits; 5 and 30 enabled only while browsing; 6, 506, 7 and 507
// buttons of edits with a button, enabled only while browsing; 100 untouched; 200 writable
// lookup controls; 1 grids that editing does not disable.
#include <QAbstractButton>
#include <QPointer>
#include <functional>

#include "platform/db/DataSource.h"
#include "platform/ui/Colors.h"

class TQZDataSource : public TDataSource {
  Q_OBJECT
  Q_PROPERTY(int BrowseColor READ BrowseColor WRITE SetBrowseColor)
  Q_PROPERTY(int ColorOnFocus READ ColorOnFocus WRITE SetColorOnFocus)
  Q_PROPERTY(int EditColor READ EditColor WRITE SetEditColor)
  Q_PROPERTY(bool ActiveColor READ ActiveColor WRITE SetActiveColor)

 public:
  // `owner` is the window whose components the data source walks.
  explicit TQZDataSource(QObject *owner = nullptr);
  ~TQZDataSource() override;

  TColor BrowseColor() const { return browseColor_; }
  void SetBrowseColor(TColor color) { browseColor_ = color; }
  TColor ColorOnFocus() const { return colorOnFocus_; }
  void SetColorOnFocus(TColor color) { colorOnFocus_ = color; }
  TColor EditColor() const { return editColor_; }
  void SetEditColor(TColor color) { editColor_ = color; }
  // The state handler recolours the controls and switches the buttons only while this is set.
  bool ActiveColor() const { return activeColor_; }
  void SetActiveColor(bool active) { activeColor_ = active; }

  // The tool-bar buttons.
  QPointer<QAbstractButton> ButtonNew, ButtonAdd, ButtonEdit, ButtonPrint, ButtonCheck,
      ButtonDelete, ButtonCancel, ButtonSave, ButtonFind, ButtonPrior, ButtonNext, ButtonFirst,
      ButtonLast, ButtonOther;
  // The user's rights on the window. A right can only disable its buttons.
  bool RightAdd = true;
  bool RightEdit = true;
  bool RightPrint = true;
  bool RightCheck = true;
  bool RightDelete = true;
  // The command buttons.
  QPointer<QAbstractButton> Button_Add, Button_New, Button_Edit, Button_Delete, Button_Find,
      Button_Print, Button_Check, Button_Save, Button_Cancel, Button_Close, Button_Prior,
      Button_Next, Button_First, Button_Last;
  // Further buttons usable only while browsing.
  QPointer<QAbstractButton> SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5;
  bool IS_MASTER_CHANGE = false;  // only master controls (tag below 500)
  bool IS_DETAIL_CHANGE = false;  // only detail controls (tag 500 and above)

  // The first call installs the state handler (keeping the window's OnStateChange) and runs it
  // once; later calls do nothing.
  void Activate();
  void ApplyRights();
  void ApplyStateToControls();
  // What runs on every state change of the dataset.
  void HandleStateChange(QObject *sender);

  QObject *Owner() const { return owner_; }

 private:
  bool browsing() const;
  void applyToButtons();

  QObject *owner_;
  bool activeColor_ = false;
  TColor browseColor_ = 14875896;
  TColor colorOnFocus_ = 0;
  TColor editColor_ = 16777215;
  bool installed_ = false;
  std::function<void(QObject *sender)> windowStateChange_;
};

namespace qz {

// The rights a window grants on its data source.
struct DataSourceRights {
  bool Add = true;
  bool Edit = true;
  bool Delete = true;
  bool Print = true;
  bool Check = true;
};

// What a window does to its data source when it is shown: activates it, gives it the rights and
// narrows its buttons by them, and gives it the edit, browse and focus colours.
void prepareDataSource(TQZDataSource &dataSource, const DataSourceRights &rights, TColor editColor,
                       TColor browseColor, TColor focusColor);

}  // namespace qz
