/*
 * Builds the command buttons and their bars and runs their OnClick handlers. A click arrives as
 * Qt's clicked signal and runs OnClick under app::guarded with the button as sender; pressButton
 * calls the same handler directly with the caller's sender, and what it throws reaches the caller.
 * TToolBar keeps the common look and applies it through styleButton when a button is added or a
 * setting changes.
 */
#include "platform/ui/Buttons.h"

#include <QHBoxLayout>
#include <QKeyEvent>

#include "platform/ui/Application.h"

TBitBtn::TBitBtn(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {
  // Enter moves the focus in the program's windows; no button of theirs is pressed by it.
  setAutoDefault(false);
  // OnClick is read at the moment of the click, so it may be set, replaced or emptied after
  // construction. The guard keeps its exceptions out of Qt's signal code.
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) qz::app::guarded(this, [this] { OnClick(this); });
  });
}

TToolButton::TToolButton(const QString &caption, QWidget *parent) : QToolButton(parent) {
  setText(caption);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QToolButton::clicked, this, [this] {
    if (OnClick) qz::app::guarded(this, [this] { OnClick(this); });
  });
}

TToolBar::TToolBar(QWidget *parent) : QFrame(parent) {
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(1, 1, 1, 1);
  layout_->setSpacing(0);
  // This stretch stays the last item of the layout and pushes the buttons to the left; AddButton
  // relies on it.
  layout_->addStretch(1);
  // The bar takes the focus when a window moves it off an editor; it is never tabbed to.
  setFocusPolicy(Qt::NoFocus);
}

void TToolBar::styleButton(TToolButton *button) const {
  button->setToolButtonStyle(showCaptions_ ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  button->setAutoRaise(flat_);
  // An index outside the list gives an empty icon, so images may be set before or after the
  // buttons are added. A later change of ImageIndex shows only when the button is styled again.
  const bool hasImage = button->ImageIndex >= 0 && button->ImageIndex < images_.size();
  button->setIcon(hasImage ? images_[button->ImageIndex] : QIcon());
  button->setIconSize(QSize(24, 24));
  button->setMinimumSize(buttonWidth_, buttonHeight_);
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  // Never shorter than a caption under its image needs.
  button->setFixedHeight(qMax(buttonHeight_, button->sizeHint().height()));
}

void TToolBar::AddButton(TToolButton *button) {
  button->setParent(this);
  buttons_.append(button);
  // Inserts before the closing stretch: with two buttons the count is 3 and the stretch is at 2,
  // so the new button goes in at 2.
  layout_->insertWidget(layout_->count() - 1, button);
  styleButton(button);
}

void TToolBar::SetShowCaptions(bool show) {
  showCaptions_ = show;
  for (TToolButton *b : buttons_) styleButton(b);
}

void TToolBar::SetButtonSize(int width, int height) {
  buttonWidth_ = width;
  buttonHeight_ = height;
  for (TToolButton *b : buttons_) styleButton(b);
}

void TToolBar::SetFlat(bool flat) {
  flat_ = flat;
  for (TToolButton *b : buttons_) styleButton(b);
}

void TToolBar::SetImages(const QList<QIcon> &images) {
  images_ = images;
  for (TToolButton *b : buttons_) styleButton(b);
}

TCoolBar::TCoolBar(QWidget *parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(2, 2, 2, 2);
  layout_->setSpacing(0);
}

void TCoolBar::AddBand(QWidget *bar) {
  bar->setParent(this);
  // The stretch factor lets a single bar take the whole width; several bars would share it.
  layout_->addWidget(bar, 1);
}

namespace qz {

// The result points into the button itself, so it is valid only as long as the button lives. A
// null button gives nullptr.
TNotifyEvent *clickHandler(QAbstractButton *button) {
  if (auto *bit = qobject_cast<TBitBtn *>(button)) return &bit->OnClick;
  if (auto *tool = qobject_cast<TToolButton *>(button)) return &tool->OnClick;
  return nullptr;
}

bool pressButton(QAbstractButton *button, QObject *sender, bool mustBeVisible) {
  if (!button || !button->isEnabled()) return false;
  // isHidden() tells whether the button itself is hidden; a button that is only invisible because
  // its parent is hidden still passes.
  if (mustBeVisible && button->isHidden()) return false;
  TNotifyEvent *handler = clickHandler(button);
  if (!handler || !*handler) return false;
  // A copy: the handler may free the button, and itself with it.
  TNotifyEvent run = *handler;
  run(sender);
  // Neither button nor handler may be used after the call, since both may be gone.
  return true;
}

// The result can go straight to pressButton, which accepts the nullptr of an unknown key or of a
// button the window lacks.
QAbstractButton *functionKeyButton(int key, const FunctionKeyButtons &buttons) {
  switch (key) {
    case Qt::Key_F5:
      return buttons.Add;
    case Qt::Key_F6:
      return buttons.Edit;
    case Qt::Key_F7:
      return buttons.Delete;
    case Qt::Key_F8:
      return buttons.Save;
    case Qt::Key_F9:
      return buttons.Cancel;
    case Qt::Key_F10:
      return buttons.Find;
    case Qt::Key_F11:
      return buttons.Print;
    case Qt::Key_F12:
      return buttons.Close;
    case Qt::Key_F3:
      return buttons.Ok;
    default:
      return nullptr;
  }
}

void addToolButtons(TToolBar *bar, std::initializer_list<ToolButtonRow> rows) {
  int index = 0;
  for (const ToolButtonRow &row : rows) {
    auto *button = new TToolButton(QString::fromUtf8(row.caption), bar);
    button->setObjectName(QString::fromLatin1(row.name));
    // Set before AddButton, which picks the icon from it. The third row gets image 2, and a second
    // call for the same bar starts again at 0.
    button->ImageIndex = index++;
    bar->AddButton(button);
    *row.button = button;
  }
}

bool escapePresses(QKeyEvent *event, QAbstractButton *button) {
  if (!button || event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
    return false;
  event->accept();
  // Goes through click(), so the handler runs under the guard with the button as sender, unlike
  // with pressButton.
  button->click();
  return true;
}

// The panel owns the button, but its place in a layout and its OnClick are left to the caller.
TBitBtn *panelButton(QWidget *panel, const char *name, const char *caption) {
  auto *button = new TBitBtn(QString::fromUtf8(caption), panel);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumSize(75, 25);
  return button;
}

}  // namespace qz

// Compiled with this unit, so that its meta-object code links only with it.
#include "moc_Buttons.cpp"
