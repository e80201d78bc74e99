#pragma once


// Watches Qt's messages while the application object starts. Qt ends the
// program with an abort, and advice to reinstall it, when it finds no
// display; here the user is told what is wrong and what works without a
// display, and the program ends with status 1. Messages of a start that
// succeeds come out as they would have.
class TPlatformStart {
public:
  TPlatformStart();
  // Once the application object stands.
  void Started();
};
