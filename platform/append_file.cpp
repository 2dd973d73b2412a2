#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/replace_destination.h"
#include "platform/reserve_room.h"

namespace platform {

AppendingWrite::~AppendingWrite() {
  if (fd_ < 0) return;
  CutBack();
  ::close(fd_);
}

void AppendingWrite::CutBack() {
  if (end_ != start_ && ::ftruncate(fd_, start_) == 0) end_ = start_;
}

bool AppendingWrite::Open(const std::string& path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ >= 0) {
    *error = EBUSY;
    errno = *error;
    return false;
  }
  fd_ = OpenRegularForWriting(path, O_APPEND, error);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    *error = errno;
    ::close(fd_);
    fd_ = -1;
    errno = *error;
    return false;
  }
  start_ = end_ = st.st_size;
  error_ = 0;
  *error = 0;
  return true;
}

bool AppendingWrite::Write(std::string_view bytes, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ < 0 && error_ == 0) error_ = EBADF;
  if (error_ == 0 && PassesFileSizeLimit(end_, static_cast<off_t>(bytes.size()))) error_ = EFBIG;
  for (std::size_t done = 0; error_ == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<std::size_t>(n);
      end_ += n;
    }
  }
  if (error_ != 0 && fd_ >= 0) CutBack();
  *error = error_;
  errno = error_;
  return error_ == 0;
}

bool AppendingWrite::Finish(int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  if (fd_ < 0 && error_ == 0) error_ = EBADF;
  if (fd_ >= 0) {
    if (error_ != 0) CutBack();
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
  }
  *error = error_;
  errno = error_;
  return error_ == 0;
}

bool AppendToFile(const std::string& path, std::string_view bytes, int* error) {
  AppendingWrite append;
  if (!append.Open(path, error)) return false;
  append.Write(bytes, error);
  return append.Finish(error);
}

}  // namespace platform
