// User journeys: a fresh machine with the sample printer, and the
// application library loaded as an outside program loads it (dlopen), used
// only through its exports and the record layouts it documents.
#pragma once

#include "build_paths.h"
#include "platform/kernel/profile.h"
#include "tests/host/host_run.h"
#include "tests/support/test_machine.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelp::journey_test {

// The exports an outside program binds by name.
struct ExcLibrary {
    int32_t (*checkApiVersion)(const char*) = nullptr;
    uint32_t (*enable)(const char*) = nullptr;
    int32_t (*disable)(uint32_t) = nullptr;
    int32_t (*init)(uint32_t, const void*) = nullptr;
    int32_t (*lastError)(uint32_t) = nullptr;
    int32_t (*getCaps)(uint32_t, uint32_t, void*) = nullptr;
    int32_t (*getStatus)(uint32_t, uint32_t, void*, uint32_t) = nullptr;
    int32_t (*setStatus)(uint32_t, uint32_t, void*, uint8_t*, uint32_t) = nullptr;
    void* (*getExclusive)(const char*) = nullptr;
    void (*freeExclusive)(void*) = nullptr;
    int32_t (*getCommandBase)(void*, int32_t, char*, int32_t*) = nullptr;
    int32_t (*setCommandBase)(void*, const char*, int32_t*) = nullptr;
    int32_t (*updateCommand)(void*, const char*, int32_t*) = nullptr;
    int32_t (*getCommandChange)(void*, int32_t, char*, int32_t*) = nullptr;
    int32_t (*getCommandValue)(void*, const char*, int32_t, int32_t, char*, int32_t*) = nullptr;
    int32_t (*getIniFileName)(const char*, int32_t, char*, int32_t*) = nullptr;
};

// The newest interface version a program asks for.
constexpr int32_t kClientVersion = 16;
// The changed-item bitmap of the newest version.
constexpr std::size_t kBitmapBytes = 64;

// A fresh machine on which the sample printer was installed as a user
// installs it (zelphost printer add), with the library loaded.
class JourneyTest : public test::MachineTest {
  protected:
    static constexpr const char* kPrinterAnsi = "ZELP Sample 186";

    void SetUp() override {
        const test::HostResult added = test::AddSamplePrinter();
        ASSERT_EQ(added.status, 0) << added.both();
        handle_ = dlopen(ZELP_BINARY_DIR "/lib/libzelpexc.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        Bind(lib.checkApiVersion, "ZELPDrvCheckAPIVer");
        Bind(lib.enable, "ZELPDrvEnable");
        Bind(lib.disable, "ZELPDrvDisable");
        Bind(lib.init, "ZELPDrvInit");
        Bind(lib.lastError, "ZELPDrvGetLastError");
        Bind(lib.getCaps, "ZELPDrvGetCaps");
        Bind(lib.getStatus, "ZELPDrvGetStatus");
        Bind(lib.setStatus, "ZELPDrvSetStatus");
        Bind(lib.getExclusive, "ExcGetExclusive");
        Bind(lib.freeExclusive, "ExcFreeExclusive");
        Bind(lib.getCommandBase, "ExcGetCommandBase");
        Bind(lib.setCommandBase, "ExcSetCommandBase");
        Bind(lib.updateCommand, "ExcUpdateCommand");
        Bind(lib.getCommandChange, "ExcGetCommandChange");
        Bind(lib.getCommandValue, "ExcGetCommandValue");
        Bind(lib.getIniFileName, "ExcGetIniFileName");
    }
    void TearDown() override {
        for (uint32_t session : sessions_) {
            lib.disable(session);
        }
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }

    // A settings-interface session at the newest version, as a program opens it.
    uint32_t OpenSession() {
        EXPECT_GT(lib.checkApiVersion(kPrinterAnsi), 0);
        const uint32_t session = lib.enable(kPrinterAnsi);
        EXPECT_NE(session, 0u);
        const int32_t record[2] = {0, kClientVersion};
        EXPECT_EQ(lib.init(1, record), 1);
        sessions_.push_back(session);
        return session;
    }
    void CloseSession(uint32_t session) {
        lib.disable(session);
        std::erase(sessions_, session);
    }

    // Writes a key of the printer's section of the driver ini, whose path
    // the library names, as the printer's administrator does.
    void SetDriverIni(const char* key, const char* value) {
        char path[261] = {};
        int32_t needed = 0;
        ASSERT_EQ(lib.getIniFileName(kPrinterAnsi, sizeof path, path, &needed), 0);
        ASSERT_TRUE(WritePrivateProfileStringA(kPrinterAnsi, key, value, path));
    }

    ExcLibrary lib;

  private:
    template <typename F> void Bind(F& slot, const char* name) {
        slot = reinterpret_cast<F>(dlsym(handle_, name));
        ASSERT_NE(slot, nullptr) << name;
    }
    void* handle_ = nullptr;
    std::vector<uint32_t> sessions_;
};

// A status record as a sequence of 32-bit words (most records are), with
// byte access for the text fields.
struct Record {
    explicit Record(std::size_t size, uint32_t revision) : bytes(size, 0) { Set(0, revision); }
    uint32_t Get(std::size_t offset) const {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + offset, sizeof v);
        return v;
    }
    void Set(std::size_t offset, uint32_t v) { std::memcpy(bytes.data() + offset, &v, sizeof v); }
    void Text(std::size_t offset, const std::string& text) {
        std::memcpy(bytes.data() + offset, text.c_str(), text.size() + 1);
    }
    std::string TextAt(std::size_t offset, std::size_t width) const {
        const char* at = reinterpret_cast<const char*>(bytes.data()) + offset;
        return std::string(at, strnlen(at, width));
    }
    void* data() { return bytes.data(); }
    std::vector<uint8_t> bytes;
};

inline bool BitSet(const std::vector<uint8_t>& bitmap, uint32_t item) {
    return (bitmap[(item - 1) / 8] & (0x80u >> ((item - 1) % 8))) != 0;
}

} // namespace zelp::journey_test
