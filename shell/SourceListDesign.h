#pragma once

class TSourceList;

// The property values the main window gives its source list.
void ApplySourceListDesign(TSourceList& List);
