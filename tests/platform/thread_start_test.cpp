// Threads of the program carry an alternate signal stack of their own while
// they run, and leave the one their thread had before when it is done.

#include "platform/thread_start.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <latch>
#include <thread>

namespace {

stack_t Actual() {
  stack_t s{};
  ::sigaltstack(nullptr, &s);
  return s;
}

TEST(ThreadStart, EachThreadRunsOnItsOwnAlternateStackAndGivesBackThePrevious) {
  stack_t en_hilo[2]{};
  // Both alive at once, so that neither can take the other's freed memory.
  std::latch juntos(2);
  std::thread a = platform::StartThread([&] {
    en_hilo[0] = Actual();
    juntos.arrive_and_wait();
  });
  std::thread b = platform::StartThread([&] {
    en_hilo[1] = Actual();
    juntos.arrive_and_wait();
  });
  a.join();
  b.join();
  for (const stack_t& s : en_hilo) {
    EXPECT_EQ(s.ss_flags & SS_DISABLE, 0);
    EXPECT_EQ(s.ss_size, platform::kAltSignalStackSize);
  }
  EXPECT_NE(en_hilo[0].ss_sp, en_hilo[1].ss_sp);

  // A scoped stack inside a thread restores what the thread had.
  std::thread c([] {
    const stack_t antes = Actual();
    {
      const platform::AltSignalStack pila;
      ASSERT_TRUE(pila.installed());
      EXPECT_EQ(Actual().ss_size, platform::kAltSignalStackSize);
    }
    const stack_t despues = Actual();
    EXPECT_EQ(despues.ss_flags & SS_DISABLE, antes.ss_flags & SS_DISABLE);
    if ((antes.ss_flags & SS_DISABLE) == 0) {
      EXPECT_EQ(despues.ss_sp, antes.ss_sp);
    }
  });
  c.join();
}

}  // namespace
