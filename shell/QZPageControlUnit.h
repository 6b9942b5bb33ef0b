#pragma once
// The page control that guards its pages: a page is left only when none of up to seven data
// sources is editing or inserting, and while the master query is empty only the first page is
// kept. Only the user's page changes are guarded (a click on a tab, the tab keys); a window
// that changes the page itself is not asked.
#include <QPointer>
#include <QTabWidget>
#include <functional>

#include "platform/ui/Colors.h"

class TDataSet;
class TDataSource;

// The page-changing event: clearing `allowChange` keeps the current page.
using TTabChangingEvent = std::function<void(QObject *sender, bool &allowChange)>;

class TQZPageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TQZPageControl(QWidget *parent = nullptr);

  QPointer<TDataSource> DataSource1, DataSource2, DataSource3, DataSource4, DataSource5,
      DataSource6, DataSource7;
  // The master data of the pages.
  QPointer<TDataSet> QyMaster;

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // Asked before the user leaves the current page.
  TTabChangingEvent OnChanging;

  // Called once by the owning window after creation: the guard takes over OnChanging, keeping
  // the handler assigned before, and the tabs get the hand cursor.
  void PrepareGuard();
  // The guard's page-changing handler.
  void PageChanging(QObject *sender, bool &allowChange);

  // Whether the user may leave the current page now (asks OnChanging).
  bool CanChangePage();

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  TTabChangingEvent kept_;
  bool guardPrepared_ = false;
  TColor color_;
};
