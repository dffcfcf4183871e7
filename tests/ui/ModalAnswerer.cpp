#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace quarvel::testing {
namespace {

constexpr int POLL_INTERVAL_MS = 10;

std::string Bytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

ModalAnswerer::ModalAnswerer(std::function<void(QWidget&)> answer)
    : answer_(answer ? std::move(answer) : std::function<void(QWidget&)>(Accept)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(POLL_INTERVAL_MS);
}

ModalAnswerer::~ModalAnswerer() { timer_.stop(); }

void ModalAnswerer::Accept(QWidget& dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    QAbstractButton* button = box->button(QMessageBox::Ok);
    if (!button) button = box->button(QMessageBox::Yes);
    if (button) {
      button->click();
      return;
    }
  }
  if (auto* other = qobject_cast<QDialog*>(&dialog)) other->reject();
}

// Each dialog is answered once; a dialog opened by the answer (a question
// before overwriting, say) is the next one polled, and a dialog answered
// before is never answered again while it closes.
void ModalAnswerer::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return;
  for (const QPointer<QWidget>& done : answered_)
    if (done == modal) return;
  answered_.emplace_back(modal);
  Seen seen_now{modal->metaObject()->className(), Bytes(modal->windowTitle()), {}};
  if (auto* box = qobject_cast<QMessageBox*>(modal)) seen_now.text = Bytes(box->text());
  seen.push_back(seen_now);
  // Answered from a fresh event: an answer may open a dialog of its own,
  // and a timer is not run again while its previous run has not returned.
  QTimer::singleShot(0, modal, [this, dialog = QPointer<QWidget>(modal)] {
    if (dialog) answer_(*dialog);
  });
}

}  // namespace quarvel::testing
