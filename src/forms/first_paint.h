#pragma once

class QWidget;

namespace mirut::forms {

// For the start-up benchmark (bench/startup): with MIRUT_REPORT_FIRST_PAINT set, the moment the
// window's first paint has been handed to the window system is written to stderr as
// "first-paint NS", NS on the steady clock (CLOCK_MONOTONIC on Linux, which the benchmark reads
// before it starts the process). Without the variable, nothing.
void ReportFirstPaintWhenAsked(QWidget* window);

}  // namespace mirut::forms
