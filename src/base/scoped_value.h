#pragma once
// A variable set for a while: the guard gives it a value and puts the
// previous one back when it goes, on every way out (a return, an
// exception). Guards of one variable nest.
#include <utility>

namespace qv {

template <class T>
class ScopedValue {
 public:
  ScopedValue(T& var, T value) : var_(var), previous_(std::exchange(var, std::move(value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;
  ~ScopedValue() { var_ = std::move(previous_); }

 private:
  T& var_;
  T previous_;
};

}  // namespace qv
