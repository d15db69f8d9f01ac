// SPDX-License-Identifier: GPL-3.0-or-later
// One contiguous array of plain values that grows without copying what it holds.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace murlind {

namespace growing_block {
// Gives a block of at least `bytes` in place of `block` (of `oldBytes`, none
// when null), its contents kept; returns its usable size in `bytes`. On Linux
// the pages are moved by the kernel (mremap), never copied, so that growing a
// gigabyte costs no second gigabyte (Windows copies them). Throws std::bad_alloc.
void* Grow(void* block, std::size_t oldBytes, std::size_t& bytes);
void Free(void* block, std::size_t bytes) noexcept;
}  // namespace growing_block

// The phrase bytes and the per-phrase offsets: read in one sweep, so they must
// stay contiguous, and appended to at every learn, so they must grow cheaply.
template <class T>
class GrowingArray {
  static_assert(std::is_trivially_copyable_v<T>);
  // Whole pages hold whole values, so a block's size is always capacity() values.
  static_assert((sizeof(T) & (sizeof(T) - 1)) == 0 && sizeof(T) <= 4096);

 public:
  GrowingArray() = default;
  GrowingArray(GrowingArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  GrowingArray& operator=(GrowingArray&& other) noexcept {
    GrowingArray(std::move(other)).swap(*this);
    return *this;
  }
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;
  ~GrowingArray() { growing_block::Free(data_, capacity_ * sizeof(T)); }

  void swap(GrowingArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t i) noexcept { return data_[i]; }
  const T& operator[](std::size_t i) const noexcept { return data_[i]; }
  T& back() noexcept { return data_[size_ - 1]; }

  // Room for `n` values in all; more when it must grow, so that appending one
  // at a time stays cheap. Room never held is zero (pages fresh from the
  // system). Throws std::bad_alloc and then changes nothing.
  void Reserve(std::size_t n) {
    if (n <= capacity_) return;
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    const std::size_t wanted = n < capacity_ + capacity_ / 2 ? capacity_ + capacity_ / 2 : n;
    std::size_t bytes = wanted <= static_cast<std::size_t>(-1) / sizeof(T) ? wanted * sizeof(T) : n * sizeof(T);
    data_ = static_cast<T*>(growing_block::Grow(data_, capacity_ * sizeof(T), bytes));
    capacity_ = bytes / sizeof(T);
  }
  void Append(const T* values, std::size_t n) {
    Reserve(size_ + n);
    if (n != 0) std::memcpy(data_ + size_, values, n * sizeof(T));
    size_ += n;
  }
  void PushBack(T value) { Append(&value, 1); }
  // Counts `n` more values, already written into the room past size().
  void Extend(std::size_t n) noexcept { size_ += n; }
  // Keeps the first `n` values (n <= size()).
  void Shrink(std::size_t n) noexcept { size_ = n; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace murlind
