#pragma once
// Bytes added at the end of a file, taken back whole when they do not all go.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// An append to the regular file the path names (made when missing, with 0666
// less the umask), opened as OpenRegularForWriting opens it. A write the
// process's file size limit would cut is refused (EFBIG) before a byte of it
// goes, so that the limit never ends the caller by its signal; a write that
// fails (a full disk, that limit) cuts the file back, through the descriptor
// held, to the size it had when opened, and so does an append not finished:
// the file is left as it was. A file the append made, into which nothing of
// it could go, is removed again: the file it made, found by the descriptor
// held, while nothing else was written into it.
class AppendingWrite {
 public:
  AppendingWrite() = default;
  ~AppendingWrite();
  AppendingWrite(const AppendingWrite&) = delete;
  AppendingWrite& operator=(const AppendingWrite&) = delete;

  // False with the reason in *error and errno.
  bool Open(const std::string& path, int* error = nullptr);
  // All of the bytes at the end. False with the reason (the first failure's
  // from then on); the file is then back at its old size.
  bool Write(std::string_view bytes, int* error = nullptr);
  // The append ends: true when every byte went.
  bool Finish(int* error = nullptr);

 private:
  void CutBack();
  // Removes the file Open made, while its name still names it and it holds
  // nothing.
  void RemoveMade();

  int fd_ = -1;
  bool made_ = false;  // Open made the file
  int error_ = 0;
  off_t start_ = 0;  // the file's size when opened
  off_t end_ = 0;
};

// The bytes added at the end of the file through an AppendingWrite.
bool AppendToFile(const std::string& path, std::string_view bytes, int* error = nullptr);

}  // namespace platform
