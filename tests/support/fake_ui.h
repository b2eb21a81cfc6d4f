#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "forms/ui_seam.h"

namespace mirut::test {

// Stands in for every dialog while it lives: records what would have been shown and answers
// from a script (a message box with no scripted answer gets its default button; a file dialog
// with no scripted answer is cancelled).
class FakeUi : public forms::UiSeam {
 public:
  FakeUi();
  ~FakeUi() override;

  struct Shown {
    QString text, caption;
    forms::MsgIcon icon;
    forms::MsgButtons buttons;
    forms::MsgAnswer defaultAnswer;
    QStringList buttonTexts;
  };
  std::vector<Shown> messages;
  std::deque<forms::MsgAnswer> answers;
  std::vector<forms::OpenFileRequest> openRequests;
  std::deque<std::optional<QString>> files;  // nullopt: Cancel
  struct Help {
    QString file;
    int context;
  };
  std::vector<Help> helps;

  forms::MsgAnswer ShowMessageBox(QWidget* parent, const forms::MessageRequest& request) override;
  forms::OpenFileResult OpenFile(QWidget* parent, const forms::OpenFileRequest& request) override;
  void ShowHelp(QWidget* parent, const QString& helpFile, int context) override;

  QStringList Texts() const;
};

// Runs fn on the next modal window the code under test opens, from inside its event loop.
void WhenModal(std::function<void(QWidget*)> fn);

}  // namespace mirut::test
