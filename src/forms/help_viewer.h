#pragma once

#include <QString>

class QWidget;

namespace mirut::forms {

// The help window: shows the help file (an HTML document) at a topic. Topic n is the anchor
// named "context-n"; without one, the document opens at its start.
class HelpViewer {
 public:
  static void Show(QWidget* owner, const QString& helpFile, int context);
};

}  // namespace mirut::forms
