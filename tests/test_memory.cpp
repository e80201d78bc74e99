#include "platform/FileMap.h"
#include "platform/Memory.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t Size = 32 << 20;
constexpr std::size_t Page = 4096;

// One byte a page is enough to make every page resident.
long ReadPages(const char* Bytes)
{
  long Sum = 0;
  for (std::size_t At = 0; At < Size; At += Page)
    Sum += Bytes[At];
  return Sum;
}

void WritePages(char* Bytes)
{
  for (std::size_t At = 0; At < Size; At += Page)
    Bytes[At] = 1;
}

} // namespace

// The export hands memory back once its heaps are large; a large file's
// map must not make them look so.
TEST(Memory, HeapResidentBytesCountsTheHeapButNotAFileMapped)
{
  TTempDir Dir;
  const QString Path = Dir.Write(QStringLiteral("big.pas"), QByteArray(Size, 'x'));
  const int Fd = ::open(Path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Fd, 0);
  const std::shared_ptr<const char[]> Mapped = MapFile(Fd, Size);
  ::close(Fd);
  ASSERT_TRUE(Mapped);

  const std::size_t Before = HeapResidentBytes();
  ASSERT_GT(Before, 0u);
  EXPECT_EQ(ReadPages(Mapped.get()), static_cast<long>('x' * (Size / Page)));
  EXPECT_LT(HeapResidentBytes(), Before + Size / 4);

  void* const Heap = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(Heap, MAP_FAILED);
  const std::size_t BeforeHeap = HeapResidentBytes();
  WritePages(static_cast<char*>(Heap));
  EXPECT_GT(HeapResidentBytes(), BeforeHeap + Size * 3 / 4);
  ::munmap(Heap, Size);
}
