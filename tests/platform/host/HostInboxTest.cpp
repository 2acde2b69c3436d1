// Host messages that come from other threads: kept while a run is open,
// delivered at the start of the next frame in arrival order (whole and in
// order per sender, however many send at once), dropped with a line before
// and after.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/host/HostInbox.h"

using namespace eng;

namespace {

// Records every delivered message beside the engine's frame count at that moment, so a test can
// check both order and timing. The fixture gives its engine the HostInbox module and a "Receiver"
// object carrying this sink. Tests then open the inbox, post to it from one thread or several,
// step the engine and read what the sink holds. The inbox is reached through static calls, so its
// open state is shared by the whole process and has to be closed after each test.
class InboxSink : public Component {
 public:
  std::vector<std::string> got;
  std::vector<std::uint64_t> frames;
  void Take(const std::string& m) {
    got.push_back(m);
    frames.push_back(gameObject().engine().frameCount());
  }
  static void Reflect(ClassBuilder<InboxSink>& b) { b.Op("Take", &InboxSink::Take); }
};
ENG_COMPONENT(InboxSink, 0);

// Runs during static initialization, so Take is open to the host before the first test starts.
const bool kOpen [[maybe_unused]] = [] {
  Host::ExposeOperation("InboxSink", "Take");
  return true;
}();

class HostInboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    engine.Module<HostInbox>();
    sink = &engine.CreateObject("Receiver").AddComponent<InboxSink>();
    engine.Step(1.0 / 60);
  }
  // The open state outlives the fixture's engine. Left open, it would let a later test's "too
  // early" post be accepted.
  void TearDown() override { HostInbox::Close(); }
  Engine engine;
  InboxSink* sink = nullptr;
};

TEST_F(HostInboxTest, KeptWhileOpenAndDeliveredAtTheNextFrameInArrivalOrder) {
  HostInbox::Open();
  EXPECT_TRUE(HostInbox::Post("Receiver", "Take", "first"));
  EXPECT_TRUE(HostInbox::Post("Receiver", "Take", "second"));
  EXPECT_TRUE(sink->got.empty()) << "nothing reaches the scene outside the game's frame";
  // Read before the step, because both deliveries must see the count already advanced by one.
  const std::uint64_t frame = engine.frameCount();
  engine.Step(1.0 / 60);
  EXPECT_EQ(sink->got, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(sink->frames, (std::vector<std::uint64_t>{frame + 1, frame + 1}));
}

TEST_F(HostInboxTest, BeforeOpenAndAfterCloseMessagesAreLoggedAndDropped) {
  EXPECT_FALSE(HostInbox::Post("Receiver", "Take", "too early"));
  EXPECT_TRUE(Log::Contains("host message Take to 'Receiver' dropped: the game is not running"));
  HostInbox::Open();
  HostInbox::Post("Receiver", "Take", "never delivered");
  // Message was accepted by Post, so it is Close that drops it, with a different log line from the
  // one a refused Post writes.
  HostInbox::Close();  // the game ended before its next frame
  EXPECT_TRUE(Log::Contains("dropped: the game has ended"));
  EXPECT_FALSE(HostInbox::Post("Receiver", "Take", "too late"));
  engine.Step(1.0 / 60);
  EXPECT_TRUE(sink->got.empty());
}

TEST_F(HostInboxTest, SeveralSendersAtOnceArriveWholeAndInOrderPerSender) {
  HostInbox::Open();
  constexpr int kSenders = 6, kEach = 300;
  // Sender 3's text starts "sender 3 #17 ", so substr(7) begins at the digit and stoi stops at the
  // space, giving 3.
  auto text = [](int s, int i) { return "sender " + std::to_string(s) + " #" + std::to_string(i) + " " + std::string(40, 'x'); };
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([s, &text] {
      // The sender number is captured by value because the loop variable moves on while the
      // threads run.
      for (int i = 0; i < kEach; ++i) HostInbox::Post("Receiver", "Take", text(s, i));
    });
  // The game keeps stepping while they send, as it would on the phone.
  for (int f = 0; f < 20; ++f) engine.Step(1.0 / 60);
  // Joining first puts every post ahead of the last step, which delivers whatever the 20 frames
  // missed. The total of 6 * 300 = 1800 also relies on the waiting limit not being reached between
  // steps.
  for (auto& t : senders) t.join();
  engine.Step(1.0 / 60);

  std::map<int, std::vector<std::string>> perSender;
  for (const std::string& m : sink->got) perSender[std::stoi(m.substr(7))].push_back(m);
  ASSERT_EQ(sink->got.size(), static_cast<size_t>(kSenders * kEach));
  for (int s = 0; s < kSenders; ++s) {
    ASSERT_EQ(perSender[s].size(), static_cast<size_t>(kEach)) << s;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(perSender[s][static_cast<size_t>(i)], text(s, i));
  }
}

TEST_F(HostInboxTest, AFloodBeyondTheLimitIsCutAndCounted) {
  HostInbox::Open();
  // No step runs inside the loop, so nothing drains and exactly the last five posts go over the
  // limit.
  for (size_t i = 0; i < HostInbox::kMaxWaiting + 5; ++i) HostInbox::Post("Receiver", "Take", "m");
  engine.Step(1.0 / 60);
  EXPECT_EQ(sink->got.size(), HostInbox::kMaxWaiting);
  EXPECT_TRUE(Log::Contains("5 message(s) dropped"));
}

}  // namespace
