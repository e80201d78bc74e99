#include "platform/Application.h"

#include <gtest/gtest.h>

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before anything reads the fonts; the programs the tests start inherit it.
  qputenv("FONTCONFIG_FILE", PRENTALO_TEST_FONTS);
  ::testing::InitGoogleTest(&Argc, Argv);
  TApplication Application(Argc, Argv);
  return RUN_ALL_TESTS();
}
