/*
 * Gives minizip a set of file functions that work on a ZipWriteTarget instead of a named file.
 * Create passes the target as the opaque pointer, Open returns it as the stream, and the other
 * callbacks that need it cast it back. A negative fd_ selects the memory string with its own
 * position, otherwise the calls go to the descriptor. The first failure stays in error_ and is not
 * cleared, so Error keeps reporting it after later calls succeed.
 */
#include "platform/zip_writing.h"

#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

ZipWriteTarget::ZipWriteTarget(std::size_t limit) : limit_(limit) {}

ZipWriteTarget::ZipWriteTarget(int fd, std::size_t limit) : fd_(fd), limit_(limit) {}

ZipWriteTarget ZipWriteTarget::OnDescriptor(int fd) {
  // Copying is deleted, so this relies on the returned temporary being built directly in the
  // caller's object. The limit of 0 is not consulted for a descriptor.
  return ZipWriteTarget(fd, 0);
}

zipFile ZipWriteTarget::Create(const char* name) {
  zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, this};
  return zipOpen2_64(name, APPEND_STATUS_CREATE, nullptr, &functions);
}

// The "open" hands the target over, whatever name it is given.
voidpf ZipWriteTarget::Open(voidpf opaque, const void* /*name*/, int /*mode*/) {
  return opaque;
}

uLong ZipWriteTarget::Read(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  auto* t = static_cast<ZipWriteTarget*>(stream);
  if (t->fd_ < 0) {
    // Seek may leave the position past the last byte, where there is nothing to read.
    if (t->position_ >= t->bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, t->bytes_.size() - t->position_);
    std::memcpy(buffer, t->bytes_.data() + t->position_, n);
    t->position_ += n;
    return static_cast<uLong>(n);
  }
  for (;;) {
    const ssize_t r = ::read(t->fd_, buffer, size);
    if (r >= 0) return static_cast<uLong>(r);
    if (errno == EINTR) continue;
    if (t->error_ == 0) t->error_ = errno;
    return 0;
  }
}

uLong ZipWriteTarget::Write(voidpf /*opaque*/, voidpf stream, const void* buffer, uLong size) {
  auto* t = static_cast<ZipWriteTarget*>(stream);
  if (t->fd_ < 0) {
    // Nothing past the bound is written at all: the short write is
    // minizip's error.
    if (size > t->limit_ || t->position_ > t->limit_ - size) {
      // The test subtracts from the limit so that no sum can overflow. With limit 100 and position
      // 90, 10 bytes fit (90 > 90 is false) and 11 are refused (90 > 89).
      t->full_ = true;
      if (t->error_ == 0) t->error_ = EFBIG;
      return 0;
    }
    const std::size_t end = t->position_ + size;
    // Rewriting earlier bytes does not shrink the archive; a gap left by a seek is filled with
    // zeros.
    if (end > t->bytes_.size()) t->bytes_.resize(end);
    std::memcpy(t->bytes_.data() + t->position_, buffer, size);
    t->position_ = end;
    return size;
  }
  uLong done = 0;
  while (done < size) {
    const ssize_t w = ::write(t->fd_, static_cast<const char*>(buffer) + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    // A partial write goes round again for the rest. A result of 0 ends the loop as EIO, since
    // repeating it might never finish.
    if (w <= 0) {
      if (t->error_ == 0) t->error_ = w < 0 ? errno : EIO;
      break;
    }
    done += static_cast<uLong>(w);
  }
  return done;
}

ZPOS64_T ZipWriteTarget::Tell(voidpf /*opaque*/, voidpf stream) {
  auto* t = static_cast<ZipWriteTarget*>(stream);
  if (t->fd_ < 0) return t->position_;
  const off_t p = ::lseek(t->fd_, 0, SEEK_CUR);
  if (p < 0) {
    if (t->error_ == 0) t->error_ = errno;
    return static_cast<ZPOS64_T>(-1);
  }
  return static_cast<ZPOS64_T>(p);
}

long ZipWriteTarget::Seek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  auto* t = static_cast<ZipWriteTarget*>(stream);
  if (origin != ZLIB_FILEFUNC_SEEK_SET && origin != ZLIB_FILEFUNC_SEEK_CUR && origin != ZLIB_FILEFUNC_SEEK_END) {
    return -1;
  }
  if (t->fd_ < 0) {
    const uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR ? t->position_
                          : origin == ZLIB_FILEFUNC_SEEK_END ? t->bytes_.size()
                                                              : 0;
    // The offset is unsigned, so a negative one wraps to a huge value and is normally refused by
    // the limit.
    if (offset > t->limit_ || base > t->limit_ - offset) return -1;
    t->position_ = static_cast<std::size_t>(base + offset);
    return 0;
  }
  const int whence = origin == ZLIB_FILEFUNC_SEEK_SET ? SEEK_SET : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_CUR;
  if (::lseek(t->fd_, static_cast<off_t>(offset), whence) < 0) {
    if (t->error_ == 0) t->error_ = errno;
    return -1;
  }
  return 0;
}

// A descriptor stays with its owner, who closes it.
int ZipWriteTarget::Close(voidpf /*opaque*/, voidpf /*stream*/) {
  return 0;
}

int ZipWriteTarget::Error(voidpf /*opaque*/, voidpf stream) {
  return static_cast<ZipWriteTarget*>(stream)->error_ != 0 ? 1 : 0;
}

}  // namespace platform
