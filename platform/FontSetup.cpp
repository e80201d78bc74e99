#include "platform/FontSetup.h"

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
