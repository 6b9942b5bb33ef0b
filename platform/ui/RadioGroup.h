#pragma once
// A framed group of radio buttons filled from a list of texts, read and set by item index
// (-1 when no item is chosen), in place of the VCL radio group.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QGridLayout;

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit TRadioGroup(QWidget *parent = nullptr);

  QStringList Items() const { return items_; }
  void SetItems(const QStringList &items);
  void AddItem(const QString &item);
  void ClearItems() { SetItems({}); }
  int Count() const { return int(items_.size()); }

  int ItemIndex() const;
  // An index outside the items clears the choice.
  void SetItemIndex(int index);

  QRadioButton *Button(int index) const;
  // Items run down the first column, then the next, as many to a column as the count needs.
  int Columns() const { return columns_; }
  void SetColumns(int columns);

 signals:
  void Click();

 private:
  void rebuild();

  QStringList items_;
  QList<QRadioButton *> buttons_;
  QButtonGroup *group_;
  QGridLayout *layout_;
  int columns_ = 1;
};
