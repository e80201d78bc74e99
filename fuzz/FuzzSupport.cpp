#include "fuzz/FuzzSupport.h"

#include "platform/Application.h"

void EnsureApplication()
{
  static int Argc = 1;
  static char Name[] = "prentalo_fuzz";
  static char* Argv[] = {Name, nullptr};
  static TApplication* Application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new TApplication(Argc, Argv);
  }();
  (void)Application;
}
