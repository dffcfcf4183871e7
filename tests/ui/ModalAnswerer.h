// Answers modal dialogs while a test waits in one: a timer looks for the
// active modal widget, records what it showed and hands it to the test's
// answer, which closes it.
#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace quarvel::testing {

class ModalAnswerer {
 public:
  struct Seen {
    std::string kind;  // the widget's class name, such as "QMessageBox"
    std::string title;
    std::string text;  // a message box's text
  };

  // Answer closes the dialog it is given; by default message boxes get OK
  // (or Yes) and any other dialog is rejected.
  explicit ModalAnswerer(std::function<void(QWidget&)> answer = {});
  ~ModalAnswerer();
  ModalAnswerer(const ModalAnswerer&) = delete;
  ModalAnswerer& operator=(const ModalAnswerer&) = delete;

  static void Accept(QWidget& dialog);

  std::vector<Seen> seen;

 private:
  void Poll();

  std::function<void(QWidget&)> answer_;
  QTimer timer_;
  // Every dialog answered so far: one still closing may be the active modal
  // widget again for a moment and must not be answered twice.
  std::vector<QPointer<QWidget>> answered_;
};

}  // namespace quarvel::testing
