#pragma once
// A ZIP archive made by minizip without its ever opening a file by name: the
// archive goes into memory, up to a bound, or through a descriptor the write
// door opened. The one set-up of minizip's file functions for every maker of
// an archive (the crash report, the compact configuration files, the
// configuration sent to a device).

// By its folder: the includer's compile flags stay as they are.
#include <minizip/zip.h>

#include <cstddef>
#include <string>
#include <utility>

namespace platform {

class ZipWriteTarget {
 public:
  // Into memory: at most `limit` bytes; a write past it is refused whole
  // (full() tells), which minizip takes as a failed write.
  explicit ZipWriteTarget(std::size_t limit);
  // Through the descriptor, at its current position; it stays the caller's,
  // who closes it.
  static ZipWriteTarget OnDescriptor(int fd);

  // minizip keeps the target's address: it stays where it was made.
  ZipWriteTarget(const ZipWriteTarget&) = delete;
  ZipWriteTarget& operator=(const ZipWriteTarget&) = delete;

  // A new archive on the target (zipOpen2_64 with APPEND_STATUS_CREATE);
  // the name only names it in minizip's messages. Null when minizip could
  // not start it. The target must outlive the archive (zipClose).
  zipFile Create(const char* name);

  // The archive's bytes, on a memory target.
  const std::string& bytes() const { return bytes_; }
  std::string&& TakeBytes() { return std::move(bytes_); }
  // The first failure: the descriptor's errno, EFBIG when the memory was
  // full; 0 when none.
  int error() const { return error_; }
  bool full() const { return full_; }

 private:
  ZipWriteTarget(int fd, std::size_t limit);

  static voidpf Open(voidpf opaque, const void* name, int mode);
  static uLong Read(voidpf opaque, voidpf stream, void* buffer, uLong size);
  static uLong Write(voidpf opaque, voidpf stream, const void* buffer, uLong size);
  static ZPOS64_T Tell(voidpf opaque, voidpf stream);
  static long Seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin);
  static int Close(voidpf opaque, voidpf stream);
  static int Error(voidpf opaque, voidpf stream);

  int fd_ = -1;             // -1: memory
  std::size_t limit_ = 0;   // memory only
  std::string bytes_;       // memory only
  std::size_t position_ = 0;
  int error_ = 0;
  bool full_ = false;
};

}  // namespace platform
