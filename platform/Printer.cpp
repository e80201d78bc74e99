/*
 * Gives the abstract printer's virtual destructor its one definition.
 */
#include "platform/Printer.h"

TPrinter::~TPrinter() = default;
