/*
 * Exercises the window message bus along its two paths: a send calls the window's handler and
 * returns its answer, while a post waits in a queue until it is peeked and dispatched. The bus is
 * state shared by the whole process, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/message_bus.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using platform::Message;

class Recorder : public platform::Window {
 public:
  std::vector<Message> received;
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam l) override {
    received.push_back(Message{handle(), id, w, l});
    // The answer depends on both id and w, so a sender can tell that this handler ran: 0x400 + 132
    // with w = 5 gives 1161.
    return static_cast<platform::LResult>(id + w);
  }
};

class MessageBus : public ::testing::Test {
 protected:
  void SetUp() override { platform::ResetMessageBus(); }
  void TearDown() override { platform::ResetMessageBus(); }
};

TEST_F(MessageBus, SendReachesLiveWindowsOnly) {
  Recorder w;
  platform::WindowHandle h = w.Create();
  EXPECT_NE(h, platform::kNoWindow);
  EXPECT_EQ(platform::SendWindowMessage(h, 0x400 + 132, 5, 0), 0x400 + 132 + 5);
  ASSERT_EQ(w.received.size(), 1u);

  w.Destroy();  // the object lives on, its window does not
  EXPECT_EQ(platform::SendWindowMessage(h, 0x400 + 132, 5, 0), 0);
  EXPECT_EQ(w.received.size(), 1u);
  EXPECT_FALSE(platform::IsLiveWindowObject(&w));
  EXPECT_EQ(platform::SendWindowMessage(platform::kNoWindow, 1, 0, 0), 0);

  // A new window never takes an old handle.
  EXPECT_NE(w.Create(), h);
}

TEST_F(MessageBus, StaleObjectsAreRecognisedWithoutTouchingThem) {
  auto w = std::make_unique<Recorder>();
  w->Create();
  // Once the object is freed this pointer may only be compared, never followed.
  const platform::Window* stale = w.get();
  EXPECT_TRUE(platform::IsLiveWindowObject(stale));
  w.reset();
  EXPECT_FALSE(platform::IsLiveWindowObject(stale));
  EXPECT_FALSE(platform::IsLiveWindowObject(nullptr));
}

TEST_F(MessageBus, MainWindowIsForgottenWhenDestroyed) {
  Recorder w;
  platform::SetMainWindow(w.Create());
  EXPECT_EQ(platform::MainWindow(), w.handle());
  w.Destroy();
  EXPECT_EQ(platform::MainWindow(), platform::kNoWindow);
}

TEST_F(MessageBus, PostedMessagesQueueInOrderFromAnyThread) {
  Recorder w;
  platform::WindowHandle h = w.Create();
  int despertares = 0;
  platform::SetPostListener([&despertares] { ++despertares; });
  std::thread lector([h] {
    for (int i = 0; i < 100; ++i) platform::PostWindowMessage(h, 0x400 + 119, static_cast<platform::WParam>(i), 0);
  });
  lector.join();
  // Joining first makes the count final: the listener must have run once per post by then.
  EXPECT_EQ(despertares, 100);
  EXPECT_EQ(platform::QueuedMessageCount(), 100u);
  Message m;
  int esperado = 0;
  // Passing true takes the message off the queue; without that the loop would never end. The
  // values 0 to 99 must come out in posting order.
  while (platform::PeekQueuedMessage(&m, true)) {
    EXPECT_EQ(m.wparam, static_cast<platform::WParam>(esperado++));
    platform::DispatchQueuedMessage(m);
  }
  EXPECT_EQ(w.received.size(), 100u);
}

TEST_F(MessageBus, PostToAGoneWindowIsRefusedAndQueuedOnesAreDropped) {
  Recorder w;
  platform::WindowHandle h = w.Create();
  EXPECT_TRUE(platform::PostWindowMessage(h, 1, 0, 0));
  w.Destroy();
  EXPECT_FALSE(platform::PostWindowMessage(h, 1, 0, 0));
  Message m;
  // The message outlives its window in the queue; it is the dispatch that drops it, answering 0.
  ASSERT_TRUE(platform::PeekQueuedMessage(&m, true));
  EXPECT_EQ(platform::DispatchQueuedMessage(m), 0);
  EXPECT_TRUE(w.received.empty());
}

TEST_F(MessageBus, QuitIsQueuedLikeAnyMessage) {
  platform::PostQuitMessage(3);
  Message m;
  // Passing false only looks, so the count below is still 1. The exit code 3 travels in wparam.
  ASSERT_TRUE(platform::PeekQueuedMessage(&m, false));
  EXPECT_EQ(m.id, platform::kMsgQuit);
  EXPECT_EQ(m.wparam, 3u);
  EXPECT_EQ(platform::QueuedMessageCount(), 1u);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
