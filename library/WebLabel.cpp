/*
 * Makes a text label act as a link: the mouse handlers recolour it, run the optional callbacks and
 * pass URLAdd to the desktop. A press saves the current colour for the release to restore.
 */
#include "library/WebLabel.h"

#include <QMouseEvent>

#include "platform/ui/DesktopOpen.h"

TWebLabel::TWebLabel(QWidget *parent) : QLabel(parent) {
  setText(QStringLiteral("MailTo:support@rerizaraz.example"));
  setAutoFillBackground(false);
  setCursor(Qt::PointingHandCursor);
  // Without tracking, Qt sends move events only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  SetFontColor(qz::colors::clBlue);
}

void TWebLabel::DoErrorLoading() {
  if (OnErrorLoading) OnErrorLoading(this, QStringLiteral("Unable to load browser"));
}

void TWebLabel::DoHover() {
  if (OnHover) OnHover(this);
}

void TWebLabel::mousePressEvent(QMouseEvent *event) {
  colorBeforePress_ = FontColor();
  if (event->button() == Qt::LeftButton) {
    SetFontColor(ClickColor);
    pressed_ = true;
  }
  event->accept();
}

void TWebLabel::mouseMoveEvent(QMouseEvent *event) {
  if (EnableHover) {
    SetFontColor(HoverColor);
    DoHover();
  }
  event->accept();
}

void TWebLabel::mouseReleaseEvent(QMouseEvent *event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  SetFontColor(colorBeforePress_);
  // OnClick needs press and release on the label; it runs before URLAdd is read, so a handler can
  // still change the target.
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && OnClick) OnClick(this);
  if (!qz::desktop::openTarget(URLAdd)) DoErrorLoading();
}

#include "moc_WebLabel.cpp"
