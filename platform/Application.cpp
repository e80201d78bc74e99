#include "platform/Application.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"

#include <fontconfig/fontconfig.h>

// Qt reads Type 1 faces as outlines alone, with no font file a PDF could
// embed, and other font stacks have dropped them. Where a family comes in
// both (the URW base fonts do), the OpenType file is the one to use.
TFontSetup::TFontSetup()
{
  static const char NoType1[] =
    "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig><selectfont><rejectfont>"
    "<pattern><patelt name=\"fontformat\"><string>Type 1</string></patelt></pattern>"
    "</rejectfont></selectfont></fontconfig>";
  FcConfig* Config = FcInitLoadConfig();
  if (!Config)
    return;
  if (FcConfigParseAndLoadFromMemory(Config, reinterpret_cast<const FcChar8*>(NoType1), FcTrue) &&
      FcConfigBuildFonts(Config))
    FcConfigSetCurrent(Config);
  FcConfigDestroy(Config);
}

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv)
{
  setApplicationName(ApplicationTitle());
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const Exception& E) {
    ShowException(E.Message());
  } catch (const std::exception& E) {
    ShowException(QString::fromLocal8Bit(E.what()));
  }
  return false;
}

void TApplication::ShowException(const QString& Message)
{
  ErrorBox(ApplicationTitle(), Message);
}
