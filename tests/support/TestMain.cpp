#include "platform/Application.h"

#include <gtest/gtest.h>

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&Argc, Argv);
  TApplication Application(Argc, Argv);
  return RUN_ALL_TESTS();
}
