#pragma once

#include <QString>

// What the print server said when asked whether it answers.
struct TServerWord {
  bool Answers = true;
  // Why it counts as silent, in words for the user.
  QString Problem;
};

// How long the window waits for the print server's word before it counts
// the server as silent. A working server answers in milliseconds.
constexpr int PrintServerPatienceMs = 1000;

// Asks off the calling thread whether the print server answers, and waits
// at most PatienceMs for the word, running paint and timer events but no
// input meanwhile. A server with no word by then counts as silent; its
// question runs on to its own timeout, and an ask meanwhile waits on it
// rather than sending another. The calling thread's libcups is then kept
// off a silent server, and put back on one that answers.
TServerWord AskPrintServer(int PatienceMs = PrintServerPatienceMs);

// What the print dialog and the preview say while only files are offered;
// empty while the server answers.
QString FileOnlyNotice(const TServerWord& Word);
