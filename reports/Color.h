#pragma once
// "颜色设置": a text colour and a background colour for the selected cells, chosen in the
// colour dialog and shown on a sample. Each showing starts from window text on white.
#include <QtGlobal>

#include "reports/DesignerDialog.h"

class QLabel;

class TColorForm : public TDesignerDialog {
  Q_OBJECT

 public:
  explicit TColorForm(QWidget *owner = nullptr);

  QLabel *Sample;            // the bold "颜色设置"
  TBitBtn *TextColorButton;  // "前景色"
  TBitBtn *BackColorButton;  // "背景色"

  // The sample's colours as templates keep them (0x00BBGGRR).
  quint32 TextColor() const { return textColor_; }
  quint32 BackColor() const { return backColor_; }

  void TextColorButtonClick();
  void BackColorButtonClick();

 private:
  // The colour dialog on `start`; false when it was cancelled.
  bool chooseColor(quint32 &color);
  void paintSample();

  quint32 textColor_;
  quint32 backColor_;
};
