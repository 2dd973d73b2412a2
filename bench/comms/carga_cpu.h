#pragma once
// A machine with every core busy, made by the benchmark itself so that a
// loaded figure can be reproduced: one spinning thread per core for as long
// as the object lives. The CPU those threads burn is known, so that the
// process's own CPU can still be told apart.

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

namespace prueba {

class CargaCompleta {
 public:
  // Inactive: no thread, nothing burnt.
  explicit CargaCompleta(bool activa) {
    if (!activa) return;
    const unsigned nucleos = std::thread::hardware_concurrency();
    for (unsigned i = 0; i < (nucleos == 0 ? 1 : nucleos); ++i) {
      hilos_.emplace_back([this] {
        while (!parar_.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~CargaCompleta() {
    parar_ = true;
    for (std::thread& h : hilos_) h.join();
  }
  CargaCompleta(const CargaCompleta&) = delete;
  CargaCompleta& operator=(const CargaCompleta&) = delete;

  int Hilos() const { return static_cast<int>(hilos_.size()); }

  // CPU the spinning threads used so far, in ms.
  double CpuMs() const {
    double total = 0;
    for (const std::thread& h : hilos_) {
      clockid_t reloj;
      timespec t{};
      if (::pthread_getcpuclockid(const_cast<std::thread&>(h).native_handle(), &reloj) == 0 &&
          ::clock_gettime(reloj, &t) == 0) {
        total += static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
      }
    }
    return total;
  }

 private:
  std::atomic<bool> parar_{false};
  std::vector<std::thread> hilos_;
};

// CPU of the whole process (a reader thread included) less what the load
// burnt, in ms.
inline double CpuProgramaMs(const CargaCompleta& carga) {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6 - carga.CpuMs();
}

// The times the process's threads went to sleep so far (voluntary context
// switches): the program's wake-ups, since the spinning threads never sleep.
inline double SuenosPrograma() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_nvcsw);
}

// The calling thread's CPU so far, in ms, and the times it went to sleep.
inline double CpuHiloMs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double SuenosHilo() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_nvcsw);
}

}  // namespace prueba
