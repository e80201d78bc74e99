#pragma once

// Gives Qt its runtime folder before the application object asks for it.
struct TRuntimeFolder {
  TRuntimeFolder();
};
