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

// A machine without fonts (a bare container, a broken fontconfig file)
// leaves Qt nothing but its generic names over empty boxes, whose faces
// have no family at all: fontconfig is asked whether it has one font.
QString MissingFontsProblem()
{
  FcFontSet* const Fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
  if (Fonts && Fonts->nfont > 0)
    return {};
  return QStringLiteral("No fonts are installed, or fontconfig finds none: install fonts-liberation, "
                        "or check FONTCONFIG_FILE");
}
