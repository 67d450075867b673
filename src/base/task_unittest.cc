/*
 * Tests task ownership and dispatch, observer-list removal and compaction, the tick rollover and
 * millisecond conversions, and at-exit ordering. Target flips a caller's bool in its destructor,
 * so a test can see exactly when the last counted reference went. The observer tests read
 * SlotCountForTesting to show the null slots that removal leaves and when they are compacted away.
 */
#include "base/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/at_exit.h"
#include "base/message_loop.h"
#include "base/observer_list.h"
#include "base/time_ticks.h"
#include "base/weak_ptr.h"

namespace base {
namespace {

// A counted target that reports its own destruction.
class Target : public RefCountedThreadSafe<Target> {
 public:
  explicit Target(bool* destroyed) : destroyed_(destroyed) {}
  virtual ~Target() { *destroyed_ = true; }
  void Record(const std::string& text, int number) { seen.push_back(text + std::to_string(number)); }
  void Touch() { ++touched; }

  std::vector<std::string> seen;
  int touched = 0;

 private:
  bool* destroyed_;
};

TEST(TaskTest, CountedTargetLivesUntilTheUnrunTaskIsDropped) {
  bool destroyed = false;
  auto* target = new Target(&destroyed);
  // owner takes the first reference; dropping it later leaves only the tasks' references.
  scoped_refptr<Target> owner(target);
  {
    MessageLoop loop(LOOP_DEFAULT);
    loop.PostTask(NewCountedTask(target, &Target::Touch));
    loop.PostDelayedTask(NewCountedTask(target, &Target::Touch), 1000000);
    owner = nullptr;  // only the two queued tasks hold it now
    EXPECT_FALSE(destroyed);
  }  // the loop never ran: both tasks dropped unrun
  // Destroying the never-run loop dropped both tasks, the delayed one too, and with them the
  // target's last two references.
  EXPECT_TRUE(destroyed);
}

TEST(TaskTest, ArgumentsAreCopiedWhenTheTaskIsMade) {
  bool destroyed = false;
  scoped_refptr<Target> target(new Target(&destroyed));
  std::string text = "line";
  scoped_refptr<Task> task(NewUnretainedTask(target.get(), &Target::Record, text, 7));
  // The task stored its own std::string copy, so this change is not seen: the run records "line"
  // plus 7, giving "line7".
  text = "changed";
  task->Run();
  ASSERT_EQ(target->seen.size(), 1u);
  EXPECT_EQ(target->seen[0], "line7");
}

class WeakTarget {
 public:
  void Touch() { ++touched; }
  int touched = 0;
  WeakPtrFactory<WeakTarget> weak_factory{this};
};

TEST(TaskTest, WeakTaskSkipsInvalidatedTarget) {
  WeakTarget target;
  scoped_refptr<Task> live(NewWeakTask(target.weak_factory.GetWeakPtr(), &WeakTarget::Touch));
  scoped_refptr<Task> dead(NewWeakTask(target.weak_factory.GetWeakPtr(), &WeakTarget::Touch));
  live->Run();
  EXPECT_EQ(target.touched, 1);
  // Invalidation makes every weak pointer from this factory yield null, so dead's Run finds no
  // target and touched stays 1.
  target.weak_factory.InvalidateWeakPtrs();
  dead->Run();
  EXPECT_EQ(target.touched, 1);
}

void SetFlag(void* flag) { *static_cast<bool*>(flag) = true; }

TEST(TaskTest, FunctionTaskRunsTheFunctionWithItsArgument) {
  bool flag = false;
  scoped_refptr<Task> task(NewFunctionTask(&SetFlag, static_cast<void*>(&flag)));
  task->Run();
  EXPECT_TRUE(flag);
}

class Observer {
 public:
  Observer(ObserverListBase<Observer>* list, Observer* victim) : list_(list), victim_(victim) {}
  void Notify() {
    ++calls;
    if (victim_) list_->RemoveObserver(victim_);
  }
  int calls = 0;

 private:
  ObserverListBase<Observer>* list_;
  Observer* victim_;
};

TEST(ObserverListTest, RemovalDuringWalkSkipsAndCompactsAtTheEnd) {
  ObserverListBase<Observer> list;
  // b removes c from inside its own Notify; a is added twice but stored once, giving 3 slots.
  Observer c(&list, nullptr), b(&list, &c), a(&list, nullptr);
  list.AddObserver(&a);
  list.AddObserver(&b);
  list.AddObserver(&a);  // twice: one entry
  list.AddObserver(&c);
  EXPECT_EQ(list.SlotCountForTesting(), 3u);
  // The walk visits a, then b, whose call nulls c's slot, so c is skipped; the end of this
  // outermost walk compacts 3 slots to 2.
  FOR_EACH_OBSERVER(Observer, list, Notify());
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(c.calls, 0);
  EXPECT_EQ(list.SlotCountForTesting(), 2u);
}

TEST(ObserverListTest, CompactsAfterMoreThan128Removals) {
  ObserverListBase<Observer> list;
  std::vector<Observer> observers(129, Observer(&list, nullptr));
  for (Observer& o : observers) list.AddObserver(&o);
  // Removals outside a walk only null slots: after 128 of them all 129 slots remain.
  for (int i = 0; i < 128; ++i) list.RemoveObserver(&observers[i]);
  EXPECT_EQ(list.SlotCountForTesting(), 129u);  // nulls kept so far
  // The 129th removal passes the threshold, and compaction drops every null slot, leaving 0.
  list.RemoveObserver(&observers[128]);
  EXPECT_EQ(list.SlotCountForTesting(), 0u);
}

TEST(ObserverListTest, CompactionWaitsForTheOutermostWalk) {
  // An inner walk (or a 129th removal) inside an outer walk must not shift
  // the slots under the outer walk's index.
  ObserverListBase<Observer> list;
  Observer first(&list, nullptr), second(&list, nullptr), third(&list, nullptr);
  list.AddObserver(&first);
  list.AddObserver(&second);
  list.AddObserver(&third);
  ObserverListBase<Observer>::Iterator outer(list);
  EXPECT_EQ(outer.GetNext(), &first);
  // first's slot is nulled while outer is still walking.
  list.RemoveObserver(&first);
  { ObserverListBase<Observer>::Iterator inner(list); }
  // The inner walk ended without compacting because outer is still open, so outer's index stays
  // valid and yields second, then third.
  EXPECT_EQ(outer.GetNext(), &second);
  EXPECT_EQ(outer.GetNext(), &third);
}

TEST(ObserverListTest, WalkEndsWhenTheListIsDestroyed) {
  auto* list = new ObserverListBase<Observer>;
  Observer a(list, nullptr);
  list->AddObserver(&a);
  ObserverListBase<Observer>::Iterator it(*list);
  delete list;
  // The iterator outlives its list and returns null once the list is gone.
  EXPECT_EQ(it.GetNext(), nullptr);
}

TEST(TimeTicksTest, RolloverKeepsTheClockMonotonic) {
  TickRollover clock;
  // First reading, no rollover yet: 0xFFFFFFF0 ms times 1000 gives microseconds.
  EXPECT_EQ(clock.Extend(0xFFFFFFF0u), int64_t{0xFFFFFFF0} * 1000);
  // 5 is below the previous reading, so 2^32 ms is added once: (2^32 + 5) * 1000.
  EXPECT_EQ(clock.Extend(5), (int64_t{1} << 32) * 1000 + 5000);
  // 6 is above 5, so no second rollover is added.
  EXPECT_EQ(clock.Extend(6), (int64_t{1} << 32) * 1000 + 6000);
  TimeTicks a = NowTicks();
  EXPECT_GE(NowTicks(), a);
  // 1001 us plus 999 is 2000, giving 2 ms rounded up; 1999 us truncates to 1 ms.
  EXPECT_EQ(ToMillisecondsRoundedUp(1001), 2);
  EXPECT_EQ(ToMilliseconds(1999), 1);
}

// Appends the vector's current size, so successive calls record 0, 1, 2.
void Append(void* order) { static_cast<std::vector<int>*>(order)->push_back(static_cast<int>(static_cast<std::vector<int>*>(order)->size())); }

TEST(AtExitTest, RunsNewestFirstAndDropsWithoutARegistry) {
  std::vector<int> order;
  std::vector<std::string> names;
  {
    AtExitRegistry registry;
    // Registered while a registry is alive; its destruction at the closing brace runs them newest
    // first.
    AtExitRegistry::Register([](void* p) { static_cast<std::vector<std::string>*>(p)->push_back("old"); }, &names);
    AtExitRegistry::Register([](void* p) { static_cast<std::vector<std::string>*>(p)->push_back("new"); }, &names);
  }
  // With no registry alive the registration is dropped, so Append never runs and order stays
  // empty.
  AtExitRegistry::Register(&Append, &order);  // no registry: dropped
  EXPECT_EQ(names, (std::vector<std::string>{"new", "old"}));
  EXPECT_TRUE(order.empty());
}

}  // namespace
}  // namespace base
