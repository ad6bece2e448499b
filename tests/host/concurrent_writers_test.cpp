// Commands started together that each read, change and write back the
// printer's shared state: every change survives, whichever ends first.
// One table row per kind of shared state: the default device mode (set,
// commit, preset load, settings-file load, default-section load), the
// administrator locks in printer data and the preset list in the driver ini.
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using zelp::test::HostResult;
using zelp::test::MachineTest;
using zelp::test::ReadHostFile;
using zelp::test::RunHost;
using zelp::test::WriteHostFile;

namespace concurrent_writers_test {

namespace {

const std::string kPrinter = "ZELP Sample 186";
constexpr int kTrials = 12;
const std::string kFile = "C:\\Users\\User\\nocopies.zst";

// The value a public field shows in "devmode NAME".
std::string Field(const std::string& shown, const std::string& name) {
    const size_t at = shown.find("  " + name + " ");
    if (at == std::string::npos)
        return "(none)";
    size_t from = shown.find_first_not_of(' ', at + 2 + name.size());
    return shown.substr(from, shown.find('\n', from) - from);
}

std::string StoredCopies() {
    const HostResult shown = RunHost({"devmode", kPrinter});
    return shown.status == 0 ? Field(shown.out, "dmCopies") : shown.both();
}

// Whether "printer show" lists the lock as on.
bool LockOn(const std::string& shown, const std::string& lock) {
    const size_t at = shown.find("\n  " + lock + " ");
    return at != std::string::npos &&
           shown.substr(shown.find_first_not_of(' ', at + 3 + lock.size()), 3) == "on ";
}

// Drops every line that sets key from the text of an ini file.
std::string WithoutKey(const std::string& text, const std::string& key) {
    std::string out;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(from, key.size() + 1, key + "=") != 0)
            out.append(text, from, end - from);
        from = end;
    }
    return out;
}

struct Writers {
    const char* name;
    std::function<std::vector<std::string>(int)> first; // trial -> command
    std::function<std::vector<std::string>(int)> second;
    // Checks after both ended; the text names what was lost, empty when none.
    std::function<std::string(int)> lost;
    std::function<void()> reset; // before each trial, may be empty
};

std::vector<std::string> SetCopies(int trial) {
    return {"devmode", kPrinter, "--set", "dmCopies=" + std::to_string(2 + trial % 5)};
}

std::string CopiesLost(int trial) {
    const std::string copies = StoredCopies();
    return copies == std::to_string(2 + trial % 5) ? "" : "the copies (" + copies + ")";
}

class ConcurrentWritersTest : public MachineTest {
  protected:
    void SetUp() override {
        const HostResult add = zelp::test::AddSamplePrinter();
        ASSERT_EQ(add.status, 0) << add.both();
    }
    void Run(const Writers& w) {
        for (int trial = 0; trial < kTrials; ++trial) {
            if (w.reset)
                w.reset();
            HostResult a, b;
            std::thread ta([&] { a = RunHost(w.first(trial)); });
            std::thread tb([&] { b = RunHost(w.second(trial)); });
            ta.join();
            tb.join();
            ASSERT_EQ(a.status, 0) << w.name << ": " << a.both();
            ASSERT_EQ(b.status, 0) << w.name << ": " << b.both();
            const std::string lost = w.lost(trial);
            EXPECT_EQ(lost, "") << w.name << ", trial " << trial << ": lost";
            if (!lost.empty())
                return;
        }
    }
};

TEST_F(ConcurrentWritersTest, TwoDevmodeSetsOnDifferentItemsBothSurvive) {
    Run({"devmode --set twice",
         SetCopies,
         [](int trial) {
             return std::vector<std::string>{"devmode", kPrinter, "--set",
                                             trial % 2 == 0 ? "dmOrientation=2"
                                                            : "dmOrientation=1"};
         },
         [](int trial) {
             const std::string orientation =
                 Field(RunHost({"devmode", kPrinter}).out, "dmOrientation");
             const std::string copies = CopiesLost(trial);
             return copies + (orientation == (trial % 2 == 0 ? "2" : "1")
                                  ? ""
                                  : " the orientation (" + orientation + ")");
         },
         {}});
}

TEST_F(ConcurrentWritersTest, AWholeStoreKeepsAConcurrentSet) {
    // Each of these stores the whole default device mode, but takes the
    // copies from what is stored: a set made meanwhile must survive.
    ASSERT_EQ(RunHost({"settings-file", "save", kPrinter, kFile}).status, 0);
    const std::string file = machine.Host(u"C:\\Users\\User\\nocopies.zst");
    // Edited by hand, the files lose their check lines too (as older
    // versions wrote them).
    WriteHostFile(file, WithoutKey(WithoutKey(ReadHostFile(file), "dmCopies"), "ZstCheck"));
    ASSERT_EQ(RunHost({"default-section", kPrinter, "save"}).status, 0);
    const std::string ini = machine.Host(u"C:\\_zelp\\ZLSETTNG.ini");
    WriteHostFile(ini, WithoutKey(WithoutKey(ReadHostFile(ini), "dmCopies"), "ZstCheck"));

    const std::vector<std::pair<const char*, std::vector<std::string>>> stores = {
        {"commit", {"commit", kPrinter}},
        {"preset load", {"preset", "load", kPrinter, "2 in 1"}},
        {"settings-file load", {"settings-file", "load", kPrinter, kFile}},
        {"default-section load", {"default-section", kPrinter, "load"}},
    };
    for (const auto& store : stores) {
        const std::vector<std::string>& command = store.second;
        Run({store.first, [&](int) { return command; }, SetCopies, CopiesLost, {}});
    }
}

TEST_F(ConcurrentWritersTest, TwoLocksBothStayOn) {
    const auto lock = [](const char* which, const char* state) {
        return std::vector<std::string>{"lock", kPrinter, which, state};
    };
    Run({"two locks", [&](int) { return lock("duplex", "on"); },
         [&](int) { return lock("tray", "on"); },
         [](int) {
             const std::string shown = RunHost({"printer", "show", kPrinter}).out;
             return std::string(LockOn(shown, "duplex") ? "" : "the duplex lock ") +
                    (LockOn(shown, "tray") ? "" : "the tray lock");
         },
         [&] {
             ASSERT_EQ(RunHost(lock("duplex", "off")).status, 0);
             ASSERT_EQ(RunHost(lock("tray", "off")).status, 0);
         }});
}

TEST_F(ConcurrentWritersTest, PresetListEditsAllSurvive) {
    const auto listed = [](const std::string& name) {
        return RunHost({"preset", "list", kPrinter}).out.find("\"" + name + "\"") !=
               std::string::npos;
    };
    Run({"two preset saves",
         [](int trial) {
             return std::vector<std::string>{"preset", "save", kPrinter,
                                             "A" + std::to_string(trial)};
         },
         [](int trial) {
             return std::vector<std::string>{"preset", "save", kPrinter,
                                             "B" + std::to_string(trial)};
         },
         [&](int trial) {
             const std::string a = "A" + std::to_string(trial), b = "B" + std::to_string(trial);
             const std::string lost = (listed(a) ? "" : a + " ") + (listed(b) ? "" : b);
             RunHost({"preset", "delete", kPrinter, a});
             RunHost({"preset", "delete", kPrinter, b});
             return lost;
         },
         {}});
    ASSERT_EQ(RunHost({"preset", "save", kPrinter, "R"}).status, 0);
    Run({"a rename and a save",
         [](int trial) {
             return std::vector<std::string>{"preset", "rename", kPrinter,
                                             trial % 2 == 0 ? "R" : "S",
                                             trial % 2 == 0 ? "S" : "R"};
         },
         [](int trial) {
             return std::vector<std::string>{"preset", "save", kPrinter,
                                             "C" + std::to_string(trial)};
         },
         [&](int trial) {
             const std::string renamed = trial % 2 == 0 ? "S" : "R";
             const std::string c = "C" + std::to_string(trial);
             const std::string lost = (listed(renamed) ? "" : renamed + " ") + (listed(c) ? "" : c);
             RunHost({"preset", "delete", kPrinter, c});
             return lost;
         },
         {}});
}

} // namespace

} // namespace concurrent_writers_test
