/*
 * Lets the user pick a day, with Calendar's selected date as the one place where the choice is
 * kept. The step buttons and a change of the calendar page go through stepMonths, which moves that
 * selection; the selectionChanged signal then brings the title up to date through CalendarChange.
 * The shortcuts and a confirmed day click the two buttons, so they end the dialog just as the
 * mouse does. Esc and the title bar's close button arrive at reject.
 */
#include "library/SelectDateUnit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/core/Clock.h"
#include "platform/ui/Messages.h"

TDateForm::TDateForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("DateForm"));
  setWindowTitle(QStringLiteral("日期选择窗口"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("宋体"), 9));

  auto makeStep = [this](const QString &name, const QString &text, const QString &hint) {
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // The step buttons take no focus, so the arrow keys go on working in the calendar after a
    // click on one.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(28);
    return button;
  };
  SpeedButton1 =
      makeStep(QStringLiteral("SpeedButton1"), QStringLiteral("<<"), QStringLiteral("上一年"));
  PrevMonthBtn =
      makeStep(QStringLiteral("PrevMonthBtn"), QStringLiteral("<"), QStringLiteral("上一月"));
  NextMonthBtn =
      makeStep(QStringLiteral("NextMonthBtn"), QStringLiteral(">"), QStringLiteral("下一月"));
  SpeedButton2 =
      makeStep(QStringLiteral("SpeedButton2"), QStringLiteral(">>"), QStringLiteral("下一年"));

  TitleLabel = new QLabel(this);
  TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
  TitleLabel->setAlignment(Qt::AlignCenter);
  QFont bold = font();
  bold.setBold(true);
  TitleLabel->setFont(bold);

  Calendar = new QCalendarWidget(this);
  Calendar->setObjectName(QStringLiteral("Calendar"));
  Calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
  Calendar->setFirstDayOfWeek(Qt::Sunday);
  // The calendar's own header would double the step buttons and the title above it.
  Calendar->setNavigationBarVisible(false);
  Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  Calendar->setGridVisible(true);
  // Otherwise typing a digit would open the calendar's built-in date editor.
  Calendar->setDateEditEnabled(false);
  QPalette white = Calendar->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Window, Qt::white);
  Calendar->setPalette(white);
  Calendar->setAutoFillBackground(true);
  // The program's own day, not the machine's: tests and a fixed clock see the same page.
  Calendar->setSelectedDate(qz::clock::today());

  button_ok = new QPushButton(QStringLiteral("确定[F3]"), this);
  button_ok->setObjectName(QStringLiteral("button_ok"));
  button_ok->setDefault(true);
  button_close = new QPushButton(QStringLiteral("关闭[F4]"), this);
  button_close->setObjectName(QStringLiteral("button_close"));

  auto *top = new QHBoxLayout;
  top->setSpacing(2);
  top->addWidget(SpeedButton1);
  top->addWidget(PrevMonthBtn);
  top->addWidget(TitleLabel, 1);
  top->addWidget(NextMonthBtn);
  top->addWidget(SpeedButton2);

  auto *bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(button_ok);
  bottom->addWidget(button_close);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->addLayout(top);
  layout->addWidget(Calendar, 1);
  layout->addLayout(bottom);
  // The window keeps to the size its contents ask for, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(PrevMonthBtn, &QToolButton::clicked, this, &TDateForm::PrevMonthBtnClick);
  connect(NextMonthBtn, &QToolButton::clicked, this, &TDateForm::NextMonthBtnClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TDateForm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TDateForm::SpeedButton2Click);
  connect(Calendar, &QCalendarWidget::selectionChanged, this, &TDateForm::CalendarChange);
  connect(Calendar, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
    // Paging with the keyboard or the wheel keeps the day, as the month steps do.
    const QDate selected = Calendar->selectedDate();
    // After a step made by stepMonths the selection already lies on the new page, and nothing is
    // left to move.
    if (selected.year() == year && selected.month() == month) return;
    // The distance in months also works across a year's end: from a selection in 2023-12 to the
    // page 2024-01 it is 12 + (1 - 12) = 1.
    stepMonths((year - selected.year()) * 12 + (month - selected.month()));
  });
  // A double click (or Enter) on a day confirms it.
  connect(Calendar, &QCalendarWidget::activated, button_ok, &QPushButton::click);
  connect(button_ok, &QPushButton::clicked, this, [this] { done(qz::mrOk); });
  connect(button_close, &QPushButton::clicked, this, [this] { done(qz::mrCancel); });

  // The window sees F3 and F4 before any of its controls.
  auto *okKey = new QShortcut(QKeySequence(Qt::Key_F3), this);
  okKey->setContext(Qt::WindowShortcut);
  // Clicking the button, instead of calling done here, keeps one way out for key and mouse.
  connect(okKey, &QShortcut::activated, button_ok, &QPushButton::click);
  auto *closeKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
  closeKey->setContext(Qt::WindowShortcut);
  connect(closeKey, &QShortcut::activated, button_close, &QPushButton::click);

  // Fills the title for the date set before the signals were connected.
  CalendarChange();
}

// Shortened days are not restored: 2024-03-31 one month back gives 2024-02-29, and one month
// forward again gives 2024-03-29. Setting the date also turns the calendar to its month.
void TDateForm::stepMonths(int months) {
  // addMonths keeps the day where the month has it and takes the month's last day otherwise.
  Calendar->setSelectedDate(Calendar->selectedDate().addMonths(months));
}

void TDateForm::PrevMonthBtnClick() { stepMonths(-1); }
void TDateForm::NextMonthBtnClick() { stepMonths(1); }
// A year is twelve months, so the same day rule holds: 2024-02-29 goes to 2023-02-28.
void TDateForm::SpeedButton1Click() { stepMonths(-12); }
void TDateForm::SpeedButton2Click() { stepMonths(12); }

void TDateForm::CalendarChange() {
  // Callers read this text as the result, so the format is part of what the form promises them.
  TitleLabel->setText(Calendar->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// QDialog would end with result 0 here; the override gives the same result as the close button.
void TDateForm::reject() { done(qz::mrCancel); }

// The title is written again at each show, so it agrees with the date the calendar holds by then,
// and the calendar gets the focus for immediate use of the keys.
void TDateForm::showEvent(QShowEvent *event) {
  CalendarChange();
  Calendar->setFocus();
  QDialog::showEvent(event);
}
