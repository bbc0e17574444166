// shrinkwell: the window for shrinking photographs in bulk.
#include "startup/shrinkwell_app.h"

int main(int argc, char** argv) {
  shrinkwell::app::CShrinkwellApp app(argc, argv);
  return app.InitInstance();
}
