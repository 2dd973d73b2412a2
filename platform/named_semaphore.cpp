#include "platform/named_semaphore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

NamedSemaphore::~NamedSemaphore() {
  if (sem_ != SEM_FAILED) ::sem_close(sem_);
}

std::string NamedSemaphore::SystemNameFor(const std::string& name) {
  std::string system_name = "/";
  for (char c : name) system_name += (c == '/') ? '_' : c;
  return system_name + "." + std::to_string(static_cast<unsigned long>(::getuid()));
}

bool NamedSemaphore::Open(const std::string& name, unsigned initial_count) {
  if (sem_ != SEM_FAILED) ::sem_close(sem_);
  system_name_ = SystemNameFor(name);
  sem_ = ::sem_open(system_name_.c_str(), O_CREAT, 0600, initial_count);
  return sem_ != SEM_FAILED;
}

bool NamedSemaphore::Wait(unsigned milliseconds) {
  if (sem_ == SEM_FAILED) return false;
  struct timespec limit {};
  ::clock_gettime(CLOCK_REALTIME, &limit);
  limit.tv_sec += milliseconds / 1000;
  limit.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (limit.tv_nsec >= 1000000000L) {
    limit.tv_sec += 1;
    limit.tv_nsec -= 1000000000L;
  }
  while (::sem_timedwait(sem_, &limit) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool NamedSemaphore::Release() {
  if (sem_ == SEM_FAILED) return false;
  // The program's semaphores have a maximum count of 1: a release beyond it
  // fails, as ReleaseSemaphore does. The check and the post are not atomic,
  // but only the holder releases.
  int value = 0;
  if (::sem_getvalue(sem_, &value) == 0 && value >= 1) return false;
  return ::sem_post(sem_) == 0;
}

bool NamedSemaphore::Unlink() {
  if (system_name_.empty()) return false;
  return ::sem_unlink(system_name_.c_str()) == 0;
}

}  // namespace platform
