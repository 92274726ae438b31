// The console and keys in memory, for tests: the keys a test queues up,
// and every console byte in order.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "platform/platform.h"

namespace vls {

class FakeConsole : public Console {
  public:
    // Set up by the test.
    std::deque<u8> keys;       // for key waits, and for read_key once poll_keys is empty
    std::deque<u8> poll_keys;  // keys that key_waiting() reports while reading
    bool keyboard = true;      // what has_keys() answers

    // Seen by the test.
    std::string text;  // every console byte in order
    std::size_t key_waits = 0;

    void console_output(u8 c) override { text.push_back(static_cast<char>(c)); }
    // The next key of `keys`, or a blank when there is none.
    u8 console_input_no_echo() override {
        ++key_waits;
        return take(keys, ' ');
    }
    bool has_keys() override { return keyboard; }
    bool key_waiting() override { return !poll_keys.empty(); }
    u8 read_key() override {
        return poll_keys.empty() ? console_input_no_echo() : take(poll_keys, ' ');
    }

  private:
    static u8 take(std::deque<u8>& queue, u8 none) {
        if (queue.empty()) return none;
        const u8 k = queue.front();
        queue.pop_front();
        return k;
    }
};

}  // namespace vls
