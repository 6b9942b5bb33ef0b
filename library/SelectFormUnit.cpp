/*
 * Shows the rows of a query in a grid and ends with OK or cancel. Data runs from Query_Select
 * through Source_Select to DBGrid. The caller has to open the query before the window is shown,
 * because showEvent is where the column widths are spread and the current row is marked. Keys
 * pressed in the grid pass through eventFilter, which hands the closing ones to keyPressEvent. The
 * query stays open after the window closes, until the destructor, so the chosen row can still be
 * read.
 */
#include "library/SelectFormUnit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/QZNDBGridUnit.h"
#include "platform/core/Rounding.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Messages.h"

namespace {

// The grid of the window. Everything that depends on the kind of grid is in this function and
// in applyColumnWidths().
TQZNDBGrid *makeGrid(QWidget *parent, TDataSource *source) {
  // The parent owns the grid. The options select whole rows, as the window's result is a row and
  // not a cell.
  auto *grid = new TQZNDBGrid(parent);
  grid->setObjectName("DBGrid");
  grid->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                   dgRowSelect | dgAlwaysShowSelection);
  grid->FooterColor = qz::colors::clYellow;
  grid->SetColWidthChange = false;
  grid->ColorOnFocus = qz::colors::clBlack;
  grid->SetShowEmptyRows(true);
  grid->SetDataSource(source);
  // The titles take the height of their text (the model's size hint gives widths only).
  grid->horizontalHeader()->setFixedHeight(grid->fontMetrics().height() + 8);
  QPalette palette = grid->palette();
  // Selection always shown, also while the grid has no focus.
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  grid->setPalette(palette);
  return grid;
}

}  // namespace

TSelectForm::TSelectForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName("SelectForm");
  setWindowTitle(QStringLiteral("数据选择窗口"));
  setFont(QFont(QStringLiteral("宋体"), 9));

  Query_Select = new TQuery(this);
  Query_Select->setObjectName("Query_Select");
  Query_Select->ParamCheck = false;
  Source_Select = new TDataSource(this);
  Source_Select->setObjectName("Source_Select");
  // The source joins query and grid, so the grid follows whatever the caller opens in
  // Query_Select.
  Source_Select->SetDataSet(Query_Select);

  Panel_Select = new QFrame(this);
  Panel_Select->setObjectName("Panel_Select");
  Panel2 = new QFrame(Panel_Select);
  Panel2->setObjectName("Panel2");
  DBGrid = makeGrid(Panel2, Source_Select);
  Panel1 = new QFrame(Panel_Select);
  Panel1->setObjectName("Panel1");
  Panel1->setFixedHeight(46);
  Panel1->setFrameShape(QFrame::StyledPanel);
  Button_OK = new QPushButton(QStringLiteral("确认[F3]"), Panel1);
  Button_OK->setObjectName("Button_OK");
  Button_Cancel = new QPushButton(QStringLiteral("关闭[F12]"), Panel1);
  Button_Cancel->setObjectName("Button_Cancel");
  for (QPushButton *b : {Button_OK, Button_Cancel}) {
    b->setFixedSize(90, 27);
    b->setAutoDefault(false);
  }
  Button_OK->setDefault(true);

  auto *gridLayout = new QVBoxLayout(Panel2);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->addWidget(DBGrid);
  auto *buttons = new QHBoxLayout(Panel1);
  buttons->addStretch();
  buttons->addWidget(Button_OK);
  buttons->addSpacing(40);
  buttons->addWidget(Button_Cancel);
  buttons->addStretch();
  auto *panel = new QVBoxLayout(Panel_Select);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(0);
  // The stretch gives the grid panel all the height that the fixed button panel leaves.
  panel->addWidget(Panel2, 1);
  panel->addWidget(Panel1);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel_Select);
  resize(660, 384);

  connect(Button_OK, &QPushButton::clicked, this, &TSelectForm::Button_OKClick);
  connect(Button_Cancel, &QPushButton::clicked, this, &TSelectForm::Button_CancelClick);
  connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TSelectForm::DBGridDblClick);
  // The grid has the focus while the window is open and would otherwise get the closing keys
  // first.
  DBGrid->installEventFilter(this);
}

// This body runs before Qt deletes the child objects, so the query closes while the source and the
// grid still exist.
TSelectForm::~TSelectForm() { Query_Select->Close(); }

void TSelectForm::SetGridColor(TColor color) { DBGrid->SetColor(color); }

void TSelectForm::SpreadDisplayWidths(TQuery *query) {
  const int n = query->FieldCount();
  // Without fields there is nothing to spread, and the divisions below would divide by zero.
  if (n == 0) return;
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += query->Fields(i)->DisplayWidth();
  if (sum <= 101) {
    // Each field grows by the same amount, an equal share of the gap to 102 less one. Four fields
    // of 10 make 40: 62 / 4 - 1 = 14.5, rounded half to even to 14, so each becomes 24 and the sum
    // 96.
    const int grow = int(qz::roundHalfEven(double(102 - sum) / n - 1));
    for (int i = 0; i < n; ++i) {
      TField *f = query->Fields(i);
      f->SetDisplayWidth(f->DisplayWidth() + grow);
    }
    return;
  }
  // Here a is the average excess per field less one, and wide fields give up more multiples of it
  // than narrow ones. Widths 100, 20, 10 and 10 make 140: 38 / 4 - 1 = 8.5, rounded to 8. The
  // first is above 80 and loses 32, the others are not above 24 and stay, which gives 108. With a
  // positive a, a shortened field keeps more than 2 * a.
  const int a = int(qz::roundHalfEven(double(sum - 102) / n - 1));
  for (int i = 0; i < n; ++i) {
    TField *f = query->Fields(i);
    const int w = f->DisplayWidth();
    if (w > 10 * a)
      f->SetDisplayWidth(w - 4 * a);
    else if (w > 8 * a)
      f->SetDisplayWidth(w - 3 * a);
    else if (w > 6 * a)
      f->SetDisplayWidth(w - 2 * a);
    else if (w > 3 * a)
      f->SetDisplayWidth(w - a);
  }
}

void TSelectForm::applyColumnWidths() {
  // The grid's columns take the fields' display widths as they change; only the current row is
  // brought into view here.
  if (!Query_Select->IsEmpty()) DBGrid->scrollTo(DBGrid->currentIndex());
}

void TSelectForm::showEvent(QShowEvent *event) {
  // A query that is not open is left alone: the window then shows without touching widths or rows.
  if (Query_Select->Active()) {
    SpreadDisplayWidths(Query_Select);
    // The row is made current before applyColumnWidths, which scrolls to the current index. A
    // negative row number from the query is taken as the first row.
    if (!Query_Select->IsEmpty())
      DBGrid->setCurrentIndex(
          DBGrid->dataSetModel()->index(qMax(0, Query_Select->CurrentRow()), 0));
    applyColumnWidths();
  }
  QDialog::showEvent(event);
  DBGrid->setFocus();
}

// These keys close the window without asking whether the query has a row, so a caller that may
// pass an empty result has to check that itself. Esc falls to QDialog, which calls reject.
void TSelectForm::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_F3:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      done(qz::mrOk);
      return;
    case Qt::Key_F12:
      done(qz::mrCancel);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

bool TSelectForm::eventFilter(QObject *watched, QEvent *event) {
  // Key preview: the window sees F3, Enter and F12 before the grid does.
  if (watched == DBGrid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_F3 || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F12) {
      keyPressEvent(static_cast<QKeyEvent *>(event));
      // Returning true keeps the grid from acting on the key as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Esc and the title bar's close button end here with the close button's result instead of
// QDialog's 0.
void TSelectForm::reject() { done(qz::mrCancel); }

void TSelectForm::Button_OKClick() { done(qz::mrOk); }

void TSelectForm::Button_CancelClick() { done(qz::mrCancel); }

void TSelectForm::DBGridDblClick() {
  // The grid also draws empty rows, so a double click counts only when the query has data.
  if (Query_Select->Active() && !Query_Select->IsEmpty()) Button_OK->click();
}

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_SelectFormUnit.cpp"
