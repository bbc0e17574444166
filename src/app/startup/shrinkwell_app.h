// CShrinkwellApp: the one application object. It prepares the process for the window, runs
// the main dialog modally as the program's only window, and ends when the dialog ends.
// The command line may name a folder to open on; nothing is kept between starts.
#pragma once

#include <QApplication>

namespace shrinkwell::app {

class CShrinkwellApp final : public QApplication {
 public:
  // `argc` and `argv` go to Qt first (its own platform options); what is left may name the
  // folder to open on.
  CShrinkwellApp(int& argc, char** argv);

  // Runs the main dialog modally; every way out (Exit, Esc, the close box) ends the program
  // the same way. Returns the process's exit status.
  int InitInstance();
};

}  // namespace shrinkwell::app
