#pragma once
// The field definitions window "字段设置窗口" of a record level: a read-only mock-up of the
// record editor's layout, 21 positions on 4 columns by 5 rows and a note row. Each position has
// a caption button; beside it stands an empty box of the kind its slot has (plain, drop-down,
// date, number). Clicking a button opens the level's row editor for that position and redraws
// the position from its answer. For administrators only.
//
// The archive window (TSetArchiveFieldForm) and the item window (TSetArchiveDetailFieldForm,
// which adds the title button) are this window over their level.
#include <QList>
#include <QString>
#include <memory>

#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "structure/DefinitionLayout.h"
#include "structure/FieldDefinitions.h"

class QLabel;
class QShowEvent;
class TDataSet;
class TFieldDefinitionEditorForm;
class TQZDBComboEdit;
class TQZDBEdit;

class TFieldDefinitionsForm : public TForm {
  Q_OBJECT

 public:
  TFieldDefinitionsForm(const qz::fielddefinitions::DefinitionLevel &level, QWidget *owner);

  const qz::fielddefinitions::DefinitionLevel &Level() const { return level_; }

  // The caller's open query of the level's rows in FIELD_ORDER order; only read, its cursor
  // moved.
  TDataSet *DefinitionsQuery = nullptr;
  // Whether the table holds rows, so that a position button reads its row. Set at loading, and
  // once a position was saved in this showing.
  bool DefinitionsExist = false;
  // Set once any position button has been used; the caller then rebuilds from the definitions.
  bool DefinitionsChanged = false;

  QWidget *Panel3;                    // the grid, 809 x 140
  QWidget *Panel1;                    // the strip below it
  QList<TToolButton *> SpeedButtons;  // SpeedButton1 ... SpeedButton21
  TQZDBEdit *QZDBEdit_ARCHIVE_ID;
  TQZDBEdit *QZDBEdit_ARCHIVE_NAME;
  TQZDBEdit *QZDBEdit_TEXT_NOTE;
  QList<TQZDBComboEdit *> QZDBComboEdit_DATE_FIELD;  // 1-4 at index 0-3
  QList<TQZDBComboEdit *> QZDBComboEdit_TEXT_FIELD;  // 1-12
  QList<TQZDBEdit *> QZDBEdit_TEXT_FIELD;            // 1-12
  QList<TQZDBEdit *> QZDBEdit_NUMBER_FIELD;          // 1-6
  QLabel *Label10;
  TBitBtn *Button_Close;

  // The button of a position 1-21.
  TToolButton *SpeedButton(int position) const;
  // The box of a slot.
  QWidget *Box(const qz::fieldslots::SlotBox &box) const;

  void FormShow();
  void LoadFieldDefinitions();
  // Moves the box of a defined slot into its cell and captions the cell's button; the box, or
  // nullptr when no placer recognises the column with that find type.
  QWidget *PlaceSlot(const QString &column, const QString &findType, double position,
                     const QString &caption);
  QWidget *PlaceDateSlot(const QString &column, const QString &findType, double position,
                         const QString &caption);
  QWidget *PlaceLookupTextSlot(const QString &column, const QString &findType, double position,
                               const QString &caption);
  QWidget *PlaceTextSlot(const QString &column, const QString &findType, double position,
                         const QString &caption);
  QWidget *PlaceNumberSlot(const QString &column, const QString &findType, double position,
                           const QString &caption);

  // What every position button does for its own position.
  void EditSlotDefinition(int position);
  void SpeedButton1Click(QObject *) { EditSlotDefinition(1); }
  void SpeedButton2Click(QObject *) { EditSlotDefinition(2); }
  void SpeedButton3Click(QObject *) { EditSlotDefinition(3); }
  void SpeedButton4Click(QObject *) { EditSlotDefinition(4); }
  void SpeedButton5Click(QObject *) { EditSlotDefinition(5); }
  void SpeedButton6Click(QObject *) { EditSlotDefinition(6); }
  void SpeedButton7Click(QObject *) { EditSlotDefinition(7); }
  void SpeedButton8Click(QObject *) { EditSlotDefinition(8); }
  void SpeedButton9Click(QObject *) { EditSlotDefinition(9); }
  void SpeedButton10Click(QObject *) { EditSlotDefinition(10); }
  void SpeedButton11Click(QObject *) { EditSlotDefinition(11); }
  void SpeedButton12Click(QObject *) { EditSlotDefinition(12); }
  void SpeedButton13Click(QObject *) { EditSlotDefinition(13); }
  void SpeedButton14Click(QObject *) { EditSlotDefinition(14); }
  void SpeedButton15Click(QObject *) { EditSlotDefinition(15); }
  void SpeedButton16Click(QObject *) { EditSlotDefinition(16); }
  void SpeedButton17Click(QObject *) { EditSlotDefinition(17); }
  void SpeedButton18Click(QObject *) { EditSlotDefinition(18); }
  void SpeedButton19Click(QObject *) { EditSlotDefinition(19); }
  void SpeedButton20Click(QObject *) { EditSlotDefinition(20); }
  void SpeedButton21Click(QObject *) { EditSlotDefinition(21); }
  void Button_CloseClick(QObject *sender);

 protected:
  // The level's row editor, made for one position.
  virtual std::unique_ptr<TFieldDefinitionEditorForm> CreateRowEditor() = 0;
  void showEvent(QShowEvent *event) override;
  // The tab chain follows the boxes' positions, then the buttons of the bottom strip; boxes
  // out of view take no focus.
  void orderTabs();
  QList<QWidget *> bottomButtons_;

 private:
  QWidget *applyPlacement(const std::optional<qz::fieldslots::SlotPlacement> &placement,
                          const QString &caption);
  const qz::fielddefinitions::DefinitionLevel &level_;
  bool shown_ = false;
};
