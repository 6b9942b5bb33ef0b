#pragma once
// A label that behaves like a hyperlink: blue text, hand cursor, a click colour while pressed,
// an optional hover colour, and on release of the left button it asks the desktop to open its
// target (`URLAdd`: a web address or a "MailTo:" link). A target the desktop cannot open is
// reported through OnErrorLoading with "Unable to load browser".
#include <QLabel>
#include <functional>

#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"

using TErrorLoading = std::function<void(QObject *sender, const QString &message)>;

class TWebLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TWebLabel(QWidget *parent = nullptr);

  TColor ClickColor = qz::colors::clRed;
  TColor HoverColor = 0x808000;  // clTeal
  bool EnableHover = false;
  QString URLAdd;
  TErrorLoading OnErrorLoading;
  TNotifyEvent OnHover;
  TNotifyEvent OnClick;

  QString Caption() const { return text(); }
  void SetCaption(const QString &caption) { setText(caption); }
  TColor FontColor() const { return qz::fontColor(this); }
  void SetFontColor(TColor color) { qz::setFontColor(this, color); }

 protected:
  virtual void DoErrorLoading();
  virtual void DoHover();
  // The label's own mouse handling stands in for the usual one: no mouse-down, -move or -up
  // events reach the window (a click does).
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  TColor colorBeforePress_ = qz::colors::clBlue;
  bool pressed_ = false;
};
