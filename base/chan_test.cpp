#include "base/chan.h"
#include "base/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace base {
namespace {

// A value that tells when it reaches the channel and when it leaves it:
// its first move is into the channel's buffer, its second out of it.
struct Handoff {
  std::atomic<int>* moves;
  base::Latch* offered;
  int value;

  Handoff(std::atomic<int>* moves, base::Latch* offered, int value) : moves(moves), offered(offered), value(value) {}
  Handoff(Handoff&& other) noexcept : moves(other.moves), offered(other.offered), value(other.value) {
    if (moves->fetch_add(1) == 0) offered->CountDown();
  }
  Handoff& operator=(Handoff&&) = default;
};

std::string PanicText(auto&& action) {
  try {
    action();
  } catch (const Panic& panic) {
    return panic.message();
  }
  return "no panic";
}

TEST(ChanTest, RendezvousSendReturnsOnlyAfterTheValueWasTaken) {
  Chan<Handoff> chan(0);
  std::atomic<int> moves{0};
  base::Latch offered(1);
  std::optional<int> received;
  // The receiver starts only once the value is in the channel, so a Send
  // that did not wait would return before anyone took it.
  std::thread receiver([&] {
    offered.Wait();
    if (auto handoff = chan.Recv()) received = handoff->value;
  });
  chan.Send(Handoff(&moves, &offered, 7));
  EXPECT_GE(moves.load(), 2);
  receiver.join();
  EXPECT_EQ(received, 7);
}

TEST(ChanTest, RendezvousTryOperationsNeedAPartner) {
  Chan<int> chan(0);
  EXPECT_FALSE(chan.TrySend(1));  // nobody receives
  EXPECT_EQ(chan.TryRecv(), std::nullopt);  // nobody sends

  std::optional<int> received;
  std::thread receiver([&] { received = chan.Recv(); });
  while (!chan.TrySend(9)) std::this_thread::yield();  // until the receiver waits
  receiver.join();
  EXPECT_EQ(received, 9);

  std::thread sender([&] { chan.Send(4); });
  std::optional<int> taken;
  while (!(taken = chan.TryRecv())) std::this_thread::yield();  // until the sender waits
  sender.join();
  EXPECT_EQ(taken, 4);
}

TEST(ChanTest, BufferedChannelHoldsItsCapacityInOrder) {
  Chan<int> chan(2);
  EXPECT_TRUE(chan.TrySend(1));
  chan.Send(2);  // room: does not wait
  EXPECT_FALSE(chan.TrySend(3));

  std::thread sender([&] { chan.Send(3); });  // waits for room
  EXPECT_EQ(chan.Recv(), 1);
  sender.join();
  EXPECT_EQ(chan.TryRecv(), 2);
  EXPECT_EQ(chan.Recv(), 3);
  EXPECT_EQ(chan.TryRecv(), std::nullopt);
}

TEST(ChanTest, CloseDrainsThenEnds) {
  Chan<std::unique_ptr<int>> chan(3);
  chan.Send(std::make_unique<int>(1));
  chan.Send(std::make_unique<int>(2));
  chan.Close();
  EXPECT_TRUE(chan.closed());
  EXPECT_EQ(*chan.Recv().value(), 1);
  EXPECT_EQ(*chan.TryRecv().value(), 2);
  EXPECT_EQ(chan.Recv(), std::nullopt);
  EXPECT_EQ(chan.TryRecv(), std::nullopt);
}

TEST(ChanTest, CloseReleasesEveryWaitingReceiver) {
  Chan<int> chan(0);
  constexpr int kReceivers = 4;
  base::Latch started(kReceivers);
  std::vector<std::optional<int>> results(kReceivers, 0);
  std::vector<std::thread> receivers;
  for (int i = 0; i < kReceivers; ++i) {
    receivers.emplace_back([&, i] {
      started.CountDown();
      results[static_cast<std::size_t>(i)] = chan.Recv();
    });
  }
  started.Wait();
  chan.Close();
  for (auto& receiver : receivers) receiver.join();
  for (const auto& result : results) EXPECT_EQ(result, std::nullopt);
}

TEST(ChanTest, MisuseOfAClosedChannelIsFatal) {
  Chan<int> chan(1);
  chan.Close();
  EXPECT_EQ(PanicText([&] { chan.Close(); }), "close of closed channel");
  EXPECT_EQ(PanicText([&] { chan.Send(1); }), "send on closed channel");
  EXPECT_EQ(PanicText([&] { chan.TrySend(1); }), "send on closed channel");
}

TEST(ChanTest, SenderWaitingWhenTheChannelClosesFails) {
  // A full buffered channel: the sender waits for room.
  Chan<int> full(1);
  full.Send(1);
  std::string buffered_text;
  std::thread buffered([&] { buffered_text = PanicText([&] { full.Send(2); }); });
  full.Close();
  buffered.join();
  EXPECT_EQ(buffered_text, "send on closed channel");
  EXPECT_EQ(full.Recv(), 1);
  EXPECT_EQ(full.Recv(), std::nullopt);

  // A rendezvous whose value is offered but not taken: it is withdrawn.
  Chan<Handoff> rendezvous(0);
  std::atomic<int> moves{0};
  base::Latch offered(1);
  std::string rendezvous_text;
  std::thread sender([&] { rendezvous_text = PanicText([&] { rendezvous.Send(Handoff(&moves, &offered, 3)); }); });
  offered.Wait();
  rendezvous.Close();
  sender.join();
  EXPECT_EQ(rendezvous_text, "send on closed channel");
  EXPECT_FALSE(rendezvous.Recv().has_value());
}

}  // namespace
}  // namespace base
