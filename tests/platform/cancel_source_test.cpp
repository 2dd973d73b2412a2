// The cancel of long transfers: the flag, and the observer that shows and
// hides the GUI's dialog.

#include "platform/cancel_source.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class Observador : public platform::CancelObserver {
 public:
  void CancelOpened(bool receiving) override { eventos.push_back(receiving ? "abre recibiendo" : "abre enviando"); }
  void CancelClosed() override { eventos.push_back("cierra"); }
  std::vector<std::string> eventos;
};

TEST(CancelSource, OpeningClearsTheFlagAndTheObserverFollowsTheDialog) {
  platform::ResetCancel();
  Observador o;
  platform::SetCancelObserver(&o);
  platform::RequestCancel();  // left from an earlier transfer
  platform::OpenCancel(false);
  EXPECT_TRUE(platform::CancelIsOpen());
  EXPECT_FALSE(platform::CancelRequested());
  std::thread([] { platform::RequestCancel(); }).join();  // the dialog's button, from any thread
  EXPECT_TRUE(platform::CancelRequested());
  platform::CloseCancel();
  platform::CloseCancel();  // a second close tells nobody
  EXPECT_FALSE(platform::CancelIsOpen());
  platform::OpenCancel(true);
  platform::CloseCancel();
  EXPECT_EQ(o.eventos, (std::vector<std::string>{"abre enviando", "cierra", "abre recibiendo", "cierra"}));
  platform::ResetCancel();
}

}  // namespace
