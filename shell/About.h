#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: product name, version and a sample of the program's own
// output. Only OK, Enter or the close box close it.
class TAboutBox : public QDialog {
  Q_OBJECT

public:
  explicit TAboutBox(QWidget* Parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  int Scaled(int Designed) const;
  static void FitText(QLabel& Label);
  QLabel* Label(QWidget* Parent, int Left, int Top, const QString& Text, int FontHeight);
};
