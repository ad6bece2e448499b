// Fuzz target: what a print server hands a terminal server's pull, as the
// download and the merge read it.  The input, of any length from 0, is cut
// at the first three bytes 0xFF into: the server printer name (bytes as
// UTF-16 units), the server's device cache "KVBIDIFL.ini", its driver ini
// (with the preset and quality lists whose names the download takes), and
// the bytes of every listed file.  The download runs through a session
// whose library serves those bytes; every local target must lie directly in
// the printer's pull folder.  Then the lists and the device cache are
// merged into the user's data as a property sheet does.
#include "config/cfg_locks.h"
#include "config/cfg_paths.h"
#include "fuzz/support/fuzz_item_context.h"
#include "fuzz/support/fuzz_machine.h"
#include "install/inst_pull.h"
#include "platform/kernel/file.h"
#include "platform/kernel/machine.h"
#include "settings/settings_block.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string gCache, gIni, gFiles;
std::u16string gFolder;

using zelp::fuzz::Check;

const std::string& Content(const char* serverPath) {
    const char* leaf = std::strrchr(serverPath, '\\');
    leaf = leaf != nullptr ? leaf + 1 : serverPath;
    if (std::strcmp(leaf, "KVBIDIFL.ini") == 0) {
        return gCache;
    }
    if (std::strcmp(leaf, "ZLSETTNG.ini") == 0) {
        return gIni;
    }
    return gFiles;
}

DWORD RegFileGetSize(DWORD64, DWORD, const char* serverPath, BYTE, const char*, DWORD* size) {
    *size = static_cast<DWORD>(Content(serverPath).size());
    return 0;
}

DWORD GetDataFile(DWORD64, DWORD, const char* serverPath, const char* localPath, void*, void*,
                  DWORD size) {
    std::u16string local;
    for (const char* p = localPath; *p != 0; ++p) {
        local += static_cast<WCHAR>(static_cast<unsigned char>(*p));
    }
    Check(local.size() > gFolder.size() + 1 && local.compare(0, gFolder.size(), gFolder) == 0 &&
              local[gFolder.size()] == u'\\',
          "a download target outside the pull folder");
    const std::u16string leaf = local.substr(gFolder.size() + 1);
    Check(leaf.find_first_of(u"\\/:") == std::u16string::npos &&
              leaf.find(u"..") == std::u16string::npos,
          "a download target that is not a plain name");
    const std::string& bytes = Content(serverPath);
    Check(bytes.size() == size, "size changed");
    HANDLE file = CreateFileW(local.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 5;
    }
    DWORD written = 0;
    if (size != 0) {
        WriteFile(file, bytes.data(), size, &written, nullptr);
    }
    CloseHandle(file);
    return 0;
}

DWORD GetServerType(const WCHAR*, DWORD, DWORD, WCHAR*, char*) {
    return 18;
}

std::string Cut(const uint8_t*& data, size_t& size) {
    for (size_t i = 0; i + 3 <= size; ++i) {
        if (data[i] == 0xFF && data[i + 1] == 0xFF && data[i + 2] == 0xFF) {
            std::string part(reinterpret_cast<const char*>(data), i);
            data += i + 3;
            size -= i + 3;
            return part;
        }
    }
    std::string part(reinterpret_cast<const char*>(data), size);
    data += size;
    size = 0;
    return part;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A terminal server: the user's driver ini lies outside the work folder.
    zelp::platform::MachineFacts facts;
    const std::string& root = zelp::fuzz::MachineRoot();
    zelp::platform::ReadFacts(root, facts);
    facts.osMajor = 5;
    facts.osMinor = 2;
    facts.terminalServer = true;
    zelp::platform::WriteFacts(root, facts);
    zelp::platform::MachineReset();
    CfgResetEnvironmentCache();
    zelp::fuzz::SamplePrinterContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zelp::fuzz::ItemContext* context = zelp::fuzz::SamplePrinterContext();
    if (context == nullptr) {
        return 0;
    }
    static auto* history = new SettingsBlock[kHistoryLevels]{};
    SettingContext* ctx = &context->ctx;
    for (DWORD k = 0; k < kHistoryLevels; ++k) {
        ctx->work->historyBlocks[k] = &history[k];
    }
    if (gFolder.empty()) {
        WCHAR folder[kPullPathChars + 1] = {};
        Check(InstGetPrinterPullFolder(folder, kPullPathChars + 1, ctx), "no pull folder");
        gFolder = folder;
    }
    const std::string name = Cut(data, size);
    gCache = Cut(data, size);
    gIni = Cut(data, size);
    gFiles = std::string(reinterpret_cast<const char*>(data), size);

    ServerPullSession session{};
    session.regFileGetSize = RegFileGetSize;
    session.getDataFile = GetDataFile;
    session.getServerType = GetServerType;
    session.serverKind = 18;
    session.serverOs.dwMajorVersion = 6;
    std::u16string server =
        zelp::fuzz::Utf16Of(reinterpret_cast<const uint8_t*>(name.data()), name.size());
    server.resize(std::min<std::size_t>(server.size(), kPullPathChars - 1));
    std::memcpy(session.serverPrinter, server.c_str(), (server.size() + 1) * sizeof(WCHAR));

    InstDownloadServerFiles(&session, ctx);
    InstMergeDownloadedLists(&session, ctx);
    InstMergeServerDeviceCache(&session, ctx);
    return 0;
}
