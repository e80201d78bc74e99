/*
 * Searches the shown file on a worker thread and marks the match in the source list. Find stops
 * the search before it, picks a starting offset and starts the thread; the thread queues its
 * answer back to the widget's thread, where Found checks that it still applies and shows it. The
 * bar's state is touched on the widget's thread alone; the worker shares only the stop flag and
 * the text buffer, both held by shared pointers.
 */
#include "shell/FindBar.h"

#include "view/Find.h"
#include "view/SourceList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

TFindBar::TFindBar(TSourceList* List, QWidget* Parent) : QWidget(Parent), FList(List)
{
  setObjectName(QStringLiteral("FindBar"));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(4, 2, 4, 2);
  Layout->addWidget(new QLabel(QStringLiteral("Find:"), this));
  Edit = new QLineEdit(this);
  Edit->setObjectName(QStringLiteral("FindText"));
  Layout->addWidget(Edit, 1);
  auto* Previous = new QToolButton(this);
  Previous->setText(QStringLiteral("Previous"));
  Previous->setToolTip(QStringLiteral("Find the match before (Shift+F3)"));
  auto* Next = new QToolButton(this);
  Next->setText(QStringLiteral("Next"));
  Next->setToolTip(QStringLiteral("Find the next match (F3)"));
  Layout->addWidget(Previous);
  Layout->addWidget(Next);
  MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
  Layout->addWidget(MatchCase);
  Status = new QLabel(this);
  Status->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Searching...")) + 8);
  Layout->addWidget(Status);
  auto* CloseButton = new QToolButton(this);
  CloseButton->setText(QStringLiteral("\u00D7"));
  CloseButton->setToolTip(QStringLiteral("Close (Esc)"));
  Layout->addWidget(CloseButton);

  connect(Edit, &QLineEdit::returnPressed, this, &TFindBar::FindNext);
  // Typing makes the last answer stale; textEdited is not sent when the program sets the text.
  connect(Edit, &QLineEdit::textEdited, this, [this] { Status->clear(); });
  connect(Next, &QToolButton::clicked, this, &TFindBar::FindNext);
  connect(Previous, &QToolButton::clicked, this, &TFindBar::FindPrevious);
  connect(CloseButton, &QToolButton::clicked, this, &TFindBar::Close);
  hide();
}

// Destroying a std::thread that is still joinable would terminate the program.
TFindBar::~TFindBar()
{
  StopSearch();
}

void TFindBar::Open()
{
  FList->KeepReading([this] { show(); });
  Edit->setFocus();
  Edit->selectAll();
}

void TFindBar::FindNext()
{
  Find(true);
}

void TFindBar::FindPrevious()
{
  Find(false);
}

void TFindBar::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
      (Event->modifiers() & Qt::ShiftModifier)) {
    FindPrevious();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void TFindBar::Close()
{
  StopSearch();
  FList->KeepReading([this] { hide(); });
  FList->ClearMatch();
  FList->setFocus();
}

// Sets the flag that the worker's search was given, then waits for the thread. FDone makes Found
// ignore an answer that was queued before the stop; such a search emits no Finished.
void TFindBar::StopSearch()
{
  if (FStop)
    FStop->store(true);
  if (FSearch.joinable())
    FSearch.join();
  FDone = true;
}

// From the match shown, when it is still on the page shown; else from the
// first line of the page.
void TFindBar::Find(bool Forward)
{
  if (Edit->text().isEmpty()) {
    Open();
    return;
  }
  StopSearch();
  const TSourceLines& Lines = FList->Lines();
  // The pattern is put in the file's own encoding so that the search can compare bytes without
  // converting the file.
  const std::optional<std::string> Pattern = EncodeForSearch(Edit->text(), Lines.Encoding());
  if (!Pattern || Lines.Empty()) {
    Status->setText(QStringLiteral("Not found"));
    emit Finished();
    return;
  }
  const std::string_view Text = Lines.Text();
  // The worker holds this buffer too, so the text view stays valid if the list loads another file
  // meanwhile.
  const std::shared_ptr<const char[]> Buffer = Lines.Buffer();
  // Search offsets count from the start of the text, but LineOfOffset counts from the start of the
  // buffer; Base is the distance between the two.
  const auto Base = static_cast<std::size_t>(Text.data() - Buffer.get());
  std::size_t From = static_cast<std::size_t>(Lines.Line(FList->FirstLineOfPage(FList->Page())).data() - Text.data());
  if (FLastOffset && FLastBuffer == Buffer.get() &&
      FList->PageOfLine(Lines.LineOfOffset(*FLastOffset + Base) + 1) == FList->Page())
    From = Forward ? *FLastOffset + 1 : *FLastOffset;
  Status->setText(QStringLiteral("Searching..."));
  FStop = std::make_shared<std::atomic<bool>>(false);
  FDone = false;
  // If search 1 has queued its answer when search 2 starts, FDone is false again, and only the
  // number tells Found to drop answer 1.
  const int Search = ++FSearches;
  FSearch = std::thread([this, Search, Buffer, Text, Pattern = *Pattern, From, Forward, Case = MatchCase->isChecked(),
                         Stop = FStop] {
    const std::optional<std::size_t> Offset = FindInText(Text, Pattern, From, Forward, Case, Stop.get());
    if (Stop->load())
      return;
    // Found before where it started forward, or after it backward: the
    // search went round an end of the file.
    const bool Wrapped = Offset && (Forward ? *Offset < From : *Offset >= From);
    // The queued call keeps the buffer alive until Found has compared its address, so a newly
    // loaded file cannot have the same one.
    QMetaObject::invokeMethod(
      this,
      [this, Search, Offset, Length = Pattern.size(), Buffer, Wrapped, Forward] {
        const QString Round = !Wrapped ? QString()
                              : Forward ? QStringLiteral("From the start")
                                        : QStringLiteral("From the end");
        Found(Search, Offset, Length, Buffer.get(), Round);
      },
      Qt::QueuedConnection);
  });
}

void TFindBar::Found(int Search, std::optional<std::size_t> Offset, std::size_t Length, const void* Buffer,
                     const QString& Round)
{
  if (Search != FSearches || FDone)
    return;
  // The worker has already queued its answer, so this wait is short; the next search needs the
  // thread object free.
  FSearch.join();
  FDone = true;
  const TSourceLines& Lines = FList->Lines();
  // The file was replaced while it was searched: the offset means nothing.
  if (Lines.Buffer().get() != Buffer || Lines.Empty()) {
    Status->clear();
    emit Finished();
    return;
  }
  if (!Offset) {
    Status->setText(QStringLiteral("Not found"));
    FList->ClearMatch();
    emit Finished();
    return;
  }
  // Set only for a match that is shown, so a stopped or failed search leaves the starting point
  // for the next one as it was. After a match at 120, a forward search starts at 121 and a
  // backward one at 120.
  FLastOffset = Offset;
  FLastBuffer = Buffer;
  const std::string_view Text = Lines.Text();
  const std::size_t Absolute = *Offset + static_cast<std::size_t>(Text.data() - Lines.Buffer().get());
  const int Line = Lines.LineOfOffset(Absolute);
  const std::string_view LineBytes = Lines.Line(Line);
  const auto Before = std::string_view(LineBytes.data(), Text.data() + *Offset - LineBytes.data());
  const auto Match = std::string_view(Text.data() + *Offset, Length);
  // ShowMatch is given characters, not bytes. In UTF-8 every byte but a continuation byte
  // (10xxxxxx) starts a character, so "é = " is 5 bytes but counts as 4; in other encodings each
  // byte counts as one.
  const auto Chars = [&](std::string_view Bytes) {
    if (Lines.Encoding() != TTextEncoding::Utf8)
      return static_cast<int>(Bytes.size());
    return static_cast<int>(std::count_if(Bytes.begin(), Bytes.end(), [](char Ch) { return (Ch & 0xC0) != 0x80; }));
  };
  Status->setText(Round);
  FList->ShowMatch(Line, Chars(Before), Chars(Match));
  emit Finished();
}
