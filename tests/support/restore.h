#pragma once

namespace mirut::test {

// Puts a variable back as it was when the object was made, whatever a test did to it meanwhile:
// the system-call hooks of the save-file access, a setting of the application object.
template <class T>
class Restore {
 public:
  explicit Restore(T& target) : target_(target), saved_(target) {}
  ~Restore() { target_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& target_;
  T saved_;
};

}  // namespace mirut::test
