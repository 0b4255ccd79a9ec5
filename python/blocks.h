// The module's long loops: the threads= argument, and a loop over blocks run on several
// threads with the GIL released, checking for Ctrl-C between its blocks.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "python/numbers.h"

namespace pyhelixor {

// The number of threads of a sweep: None for the machine's (at most 16), else 1 to 256.
inline unsigned threadCount(pybind11::handle threads) {
  if (threads.is_none()) return std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
  const std::optional<long long> t = wholeNumberOf(threads);
  if (!t || *t < 1 || *t > 256)
    throw pybind11::value_error("threads: a whole number from 1 to 256 or None is needed");
  return static_cast<unsigned>(*t);
}

// Runs body(first, last) over [0, n) in blocks of at most 65,536 values on up to `threads`
// threads, the GIL released; a thread that cannot be created is done without, down to the
// calling thread alone. Between its blocks the calling thread checks for signals (Ctrl-C)
// with the GIL: on a Python exception every thread stops at its next block and the call
// returns true, the exception set. The values do not depend on the blocks or threads.
template <typename Body>
bool inBlocks(pybind11::ssize_t n, unsigned threads, const Body& body) {
  const pybind11::ssize_t kSmall = 4096, kBlock = 65536;
  threads =
      n < kSmall ? 1u : static_cast<unsigned>(std::min<pybind11::ssize_t>(threads, n / kSmall + 1));
  const pybind11::ssize_t block =
      std::clamp<pybind11::ssize_t>((n + threads - 1) / threads, 1, kBlock);
  std::atomic<pybind11::ssize_t> next{0};
  std::atomic<bool> stop{false};
  auto take = [&](pybind11::ssize_t& first, pybind11::ssize_t& last) {
    if (stop.load(std::memory_order_relaxed)) return false;
    first = next.fetch_add(block, std::memory_order_relaxed);
    if (first >= n) return false;
    last = std::min(n, first + block);
    return true;
  };
  bool raised = false;
  pybind11::gil_scoped_release unlocked;
  std::vector<std::thread> workers;
  try {
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t)
      workers.emplace_back([&] {
        pybind11::ssize_t first, last;
        while (take(first, last)) body(first, last);
      });
  } catch (const std::exception&) {
    // Out of threads, or of memory for their stacks: the threads made share the blocks.
  }
  pybind11::ssize_t first, last;
  while (take(first, last)) {
    body(first, last);
    pybind11::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) {
      raised = true;
      stop.store(true, std::memory_order_relaxed);
    }
  }
  for (std::thread& w : workers) w.join();
  return raised;
}

}  // namespace pyhelixor
