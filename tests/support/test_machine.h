// A fresh machine root for one test, removed again afterwards.
#pragma once

#include "platform/kernel/machine.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelp::test {

class TempMachine {
  public:
    explicit TempMachine(const platform::MachineFacts& facts = {});
    ~TempMachine();
    TempMachine(const TempMachine&) = delete;
    TempMachine& operator=(const TempMachine&) = delete;

    const std::string& root() const { return root_; }
    // Host path of a Windows path inside this machine.
    std::string Host(std::u16string_view winPath) const;
    // Changes the facts and makes the platform read them again.
    void SetFacts(const platform::MachineFacts& facts);

  private:
    std::string root_;
};

// Fixture: every test runs on its own machine root.
class MachineTest : public ::testing::Test {
  protected:
    TempMachine machine;
};

// Runs fn in a child process and returns its exit status (0..255), or -1.
// Fork only from a thread while no other thread of the test runs: a child
// inherits every lock held at that moment (the sanitizers' allocator's too).
int RunInChild(const std::function<int()>& fn);

// Runs fn in count child processes at once, all forked from the calling
// thread before any is waited for; their exit statuses (or -1) in order.
std::vector<int> RunInChildren(int count, const std::function<int()>& fn);

// Reads or writes a whole host file.
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);

} // namespace zelp::test
