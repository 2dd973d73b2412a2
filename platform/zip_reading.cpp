#include "platform/zip_reading.h"

#include <sys/types.h>

#include <cstdio>

#include "platform/read_regular.h"

namespace platform {

namespace {

// minizip's file functions over the one stream the archive was opened on:
// its "open" hands that stream over, whatever name it is given.
voidpf ZipStreamOpen(voidpf opaque, const void* /*name*/, int /*mode*/) { return opaque; }

uLong ZipStreamRead(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE*>(stream)));
}

uLong ZipStreamWrite(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/) { return 0; }

ZPOS64_T ZipStreamTell(voidpf /*opaque*/, voidpf stream) {
  const off_t position = ::ftello(static_cast<std::FILE*>(stream));
  return position < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(position);
}

long ZipStreamSeek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_SET;
  return ::fseeko(static_cast<std::FILE*>(stream), static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

int ZipStreamClose(voidpf /*opaque*/, voidpf stream) { return std::fclose(static_cast<std::FILE*>(stream)); }

int ZipStreamError(voidpf /*opaque*/, voidpf stream) { return std::ferror(static_cast<std::FILE*>(stream)); }

}  // namespace

unzFile OpenZipForReading(const std::string& path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  std::FILE* stream = OpenRegularFileForReading(path, "rb", error);
  if (stream == nullptr) return nullptr;
  zlib_filefunc64_def functions{ZipStreamOpen, ZipStreamRead, ZipStreamWrite, ZipStreamTell,
                                ZipStreamSeek, ZipStreamClose, ZipStreamError, stream};
  // minizip closes the stream itself when the archive does not open.
  return unzOpen2_64(path.c_str(), &functions);
}

}  // namespace platform
