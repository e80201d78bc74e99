/*
 * Defines the canvas's virtual destructor out of line, in one translation unit.
 */
#include "platform/Canvas.h"

TCanvas::~TCanvas() = default;
