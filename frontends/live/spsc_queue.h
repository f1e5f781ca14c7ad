// A fixed-size single-producer, single-consumer queue: the show's thread pushes speaker events,
// the audio callback takes them. No locks and no allocation after construction, so the audio
// thread never waits for the show.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace intro::live {

template <typename T, std::size_t Capacity>
class SpscQueue {
  static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");

 public:
  // Producer side. False when the queue is full (the item is not stored).
  bool push(const T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail & (Capacity - 1)] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: the oldest item, left in place.
  std::optional<T> peek() const {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
    return slots_[head & (Capacity - 1)];
  }
  // Consumer side: drops the oldest item (after a successful peek).
  void pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head != tail_.load(std::memory_order_acquire))
      head_.store(head + 1, std::memory_order_release);
  }

 private:
  std::array<T, Capacity> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};  // next to take; written by the consumer
  alignas(64) std::atomic<std::size_t> tail_{0};  // next free; written by the producer
};

}  // namespace intro::live
