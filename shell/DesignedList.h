#pragma once

class TSourceList;

// Gives List the designed property values.
void ApplySourceListDesign(TSourceList& List);
