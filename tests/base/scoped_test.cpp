// ScopedValue everywhere; the Windows handle owners under Wine.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/scoped_value.h"

#ifdef _WIN32
#include <vector>

#include "base/scoped_win.h"
#endif

namespace qv {
namespace {

// Two ways out of a scope are checked: normal exit with nested guards on a string, and stack
// unwinding from a thrown exception on a bool.
TEST(ScopedValue, PutsThePreviousValueBackOnEveryWayOut) {
  std::string v = "start";
  {
    // The guard stores the new value into v when it is built, so the check on the next line passes
    // before any scope ends.
    const ScopedValue outer(v, std::string("outer"));
    EXPECT_EQ(v, "outer");
    {
      const ScopedValue inner(v, std::string("inner"));
      EXPECT_EQ(v, "inner");
    }
    EXPECT_EQ(v, "outer") << "a nested guard restores the outer value, not the first";
  }
  EXPECT_EQ(v, "start");

  bool flag = false;
  try {
    // ASSERT_TRUE returns from the test if it fails, so the throw and the final check run only
    // when the guard really set flag.
    const ScopedValue guard(flag, true);
    ASSERT_TRUE(flag);
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(flag) << "restored when an exception leaves the scope";
}

#ifdef _WIN32

// Records what it lets go; each owner's Free carries where to record.
struct RecordFn {
  // Null by default; every owner in the test gets a pointer to the same vector, so the order of
  // the recorded values shows which handle was let go and when.
  std::vector<int>* freed = nullptr;
  void operator()(int* h) const { freed->push_back(*h); }
};
using Recorded = win::Scoped<int*, RecordFn>;

// Trace: reset of first records 1, and moving into other records 3. b is released, so when the
// scope ends only null or moved-from owners remain and the list stays {1, 3}.
TEST(Scoped, LetsEachHandleGoOnceAndNeverANullOne) {
  int a = 1, b = 2, c = 3;
  std::vector<int> freed;
  {
    Recorded empty(nullptr, RecordFn{&freed});
    Recorded first(&a, RecordFn{&freed});
    EXPECT_TRUE(first);
    EXPECT_FALSE(empty);
    first.reset(&b);
    EXPECT_EQ(freed, std::vector<int>{1}) << "reset lets the old handle go";
    Recorded moved(std::move(first));
    EXPECT_FALSE(first) << "the moved-from owner holds nothing";
    EXPECT_EQ(moved.get(), &b);
    Recorded other(&c, RecordFn{&freed});
    other = std::move(moved);
    EXPECT_EQ(freed, (std::vector<int>{1, 3})) << "move assignment lets the target's handle go";
    EXPECT_EQ(other.release(), &b);
    EXPECT_FALSE(other);
  }
  EXPECT_EQ(freed, (std::vector<int>{1, 3})) << "released, moved-from and null owners let nothing go";
}

// Uses real GDI pens on a memory device context and reads the current pen with GetCurrentObject
// before and after each step.
TEST(Selection, SelectsThePreviousObjectBack) {
  win::MemoryDC dc;
  ASSERT_TRUE(dc);
  const win::Pen red(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  const win::Pen blue(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
  const HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_PEN);
  {
    win::Selection sel(dc.get(), red.get());
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), red.get());
    // Selecting a second time through the same guard: the restore below goes back to the original
    // pen, not to red, so the guard keeps the object it first replaced.
    sel.select(dc.get(), blue.get());
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), blue.get());
    sel.restore();
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), original) << "reselecting first undoes the earlier selection";
    sel.select(dc.get(), red.get());
  }
  EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), original);

  // A selection the system refuses leaves nothing to undo.
  win::Selection refused(dc.get(), nullptr);
  win::Selection sel(dc.get(), blue.get());
  // Restoring a refused selection must select nothing; if it put back a stored object, the current
  // pen would no longer be blue.
  refused.restore();
  EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_PEN), blue.get());
}

#endif

}  // namespace
}  // namespace qv
