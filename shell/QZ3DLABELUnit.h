#pragma once
// A caption label drawn with a three-dimensional effect: the text is drawn once or twice more
// in a light and a dark colour, one pixel off, so that it looks raised, inset or shadowed. The
// list and query windows use it for their titles and condition lines.
#include <QPointer>
#include <QWidget>

#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"

enum TDrawType { dtNone, dtShadow, dtLightRaised, dtHeavyRaised, dtLightInsert, dtHeavyInsert };

class TCustomExtLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int Color READ Color WRITE SetColor)

 public:
  explicit TCustomExtLabel(QWidget *parent = nullptr);

  QString Caption() const { return caption_; }
  void SetCaption(const QString &caption);
  TDrawType DrawType() const { return drawType_; }
  void SetDrawType(TDrawType type);
  TColor LightColor() const { return lightColor_; }
  void SetLightColor(TColor color);
  TColor DarkColor() const { return darkColor_; }
  void SetDarkColor(TColor color);
  // Offset of the dtShadow copy, -50 to 50; other values are ignored.
  int ShadowIndent() const { return shadowIndent_; }
  void SetShadowIndent(int indent);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  // "&" before a letter underlines it, and Alt with that letter focuses FocusControl.
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool show);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  QWidget *FocusControl() const { return focusControl_; }
  void SetFocusControl(QWidget *control);
  // The background; with ParentColor the parent's.
  TColor Color() const;
  void SetColor(TColor color);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool parentColor);
  TColor FontColor() const { return qz::fontColor(this); }
  void SetFontColor(TColor color);

  TNotifyEvent OnMouseEnter, OnMouseLeave, OnClick, OnDblClick;

  // Sets the size from the caption when AutoSize is on: the text's size plus 2 (plus
  // |ShadowIndent| for dtShadow). A right-aligned label keeps its right edge.
  void AdjustBounds();

 protected:
  // Draws the caption (or, with `measure`, only finds the rectangle it needs: the right and
  // bottom edges of `rect` become those of the text) with the copies of the draw type.
  // `flags` are Qt's alignment and text flags.
  void DoDrawText(QRect &rect, int flags, bool measure, QPainter *painter = nullptr);
  virtual void MouseEnter();
  virtual void MouseLeave();

  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool event(QEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  int alignmentFlags() const;
  void updateShortcut();
  QString caption_;
  int shadowIndent_ = 2;
  TDrawType drawType_ = dtLightRaised;
  TColor lightColor_ = qz::colors::clWhite;
  TColor darkColor_ = qz::colors::clBlack;
  QPointer<QWidget> focusControl_;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
  bool transparent_ = false;
  bool parentColor_ = true;
  TColor color_ = qz::colors::clBtnFace;
  int shortcutId_ = 0;
};

class TQZ3DLabel : public TCustomExtLabel {
  Q_OBJECT

 public:
  using TCustomExtLabel::TCustomExtLabel;
};
