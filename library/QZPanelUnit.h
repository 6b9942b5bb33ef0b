#pragma once
// A container panel that draws itself: a face in its own colour with a drop shadow to the lower
// right, an optional one-pixel raised or lowered border line, and a caption with an optional
// raised or lowered highlight copy. The record windows use it as their coloured title strip.
#include <QString>
#include <QWidget>

#include "platform/ui/Colors.h"
#include "platform/ui/Controls.h"

enum TBorderLine { blNone, blRaised, blLowered };
enum TTextStyle { txNone, txLowered, txRaised };

class TQZPanel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

 public:
  explicit TQZPanel(QWidget *parent = nullptr);

  TBorderLine BorderLine() const { return borderLine_; }
  void SetBorderLine(TBorderLine value);
  TColor Color_High() const { return colorHigh_; }
  void SetColor_High(TColor value);
  TColor Color_Low() const { return colorLow_; }
  void SetColor_Low(TColor value);
  TColor FaceColor() const { return faceColor_; }
  void SetFaceColor(TColor value);
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor value);
  // 0 to 10 pixels; other values are brought into that range.
  int ShadowWidth() const { return shadowWidth_; }
  void SetShadowWidth(int value);
  TTextStyle TextStyle() const { return textStyle_; }
  void SetTextStyle(TTextStyle value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  QString Caption() const { return caption_; }
  void SetCaption(const QString &caption);
  // The colour around the face and the shadow.
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TColor FontColor() const { return qz::fontColor(this); }
  void SetFontColor(TColor color);
  bool Locked = false;

  // The rectangles Paint uses, for a panel of the current size.
  QRect shadowRect() const;
  QRect faceRect() const;
  // The rectangle children with an alignment (qz::setChildAlign) are laid out in: the client
  // rectangle reaching 2 x (ShadowWidth / 2) further up and left.
  QRect alignRect() const;
  void AlignControls();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  TBorderLine borderLine_ = blRaised;
  TColor colorHigh_ = 0xE0E8E8;
  TColor colorLow_ = 0x688DA2;
  TColor faceColor_ = qz::colors::clBtnFace;
  TColor shadowColor_ = qz::colors::clGray;
  int shadowWidth_ = 2;
  TTextStyle textStyle_ = txRaised;
  TAlignment alignment_ = taCenter;
  QString caption_;
  TColor color_ = qz::colors::clBtnFace;
};
