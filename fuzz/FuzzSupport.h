#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Creates the application object once, on Qt's offscreen platform.
void EnsureApplication();

// Reads small numbers off the front of the fuzzer's input.
class TFuzzInput {
public:
  TFuzzInput(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  int Byte()
  {
    if (FSize == 0)
      return 0;
    --FSize;
    return *FData++;
  }
  int Range(int Low, int High) { return Low + (Byte() | Byte() << 8) % (High - Low + 1); }
  QByteArray Rest() const { return QByteArray(reinterpret_cast<const char*>(FData), static_cast<qsizetype>(FSize)); }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
};
