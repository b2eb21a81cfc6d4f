/*
 * Answers dialogs from scripted queues while a FakeUi is installed through forms::SetUi. Each
 * request is recorded before its answer is taken from the front of the queue. WhenModal instead
 * polls for a real modal window.
 */
#include "support/fake_ui.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace mirut::test {

FakeUi::FakeUi() { forms::SetUi(this); }
FakeUi::~FakeUi() { forms::SetUi(nullptr); }

forms::MsgAnswer FakeUi::ShowMessageBox(QWidget*, const forms::MessageRequest& r) {
  messages.push_back({r.text, r.caption, r.icon, r.buttons, r.defaultAnswer, r.buttonTexts});
  if (answers.empty()) return r.defaultAnswer;
  const forms::MsgAnswer a = answers.front();
  answers.pop_front();
  return a;
}

forms::OpenFileResult FakeUi::OpenFile(QWidget*, const forms::OpenFileRequest& r) {
  openRequests.push_back(r);
  if (files.empty() || !files.front()) {
    // A nullopt entry is used up by its cancel: {nullopt, "a"} cancels once, then gives "a".
    if (!files.empty()) files.pop_front();
    return {};
  }
  const QString name = *files.front();
  files.pop_front();
  return {true, name};
}

void FakeUi::ShowHelp(QWidget*, const QString& helpFile, int context) { helps.push_back({helpFile, context}); }

QStringList FakeUi::Texts() const {
  QStringList t;
  for (const auto& m : messages) t << m.text;
  return t;
}

void WhenModal(std::function<void(QWidget*)> fn) {
  // A modal window already open now doesn't count as the next one.
  QWidget* before = QApplication::activeModalWidget();
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, before, fn = std::move(fn)] {
    QWidget* now = QApplication::activeModalWidget();
    if (!now || now == before) return;
    // Stopped before fn, whose own event loop could otherwise fire it again; deleteLater keeps
    // this running lambda alive.
    timer->stop();
    timer->deleteLater();
    fn(now);
  });
  timer->start();
}

}  // namespace mirut::test
