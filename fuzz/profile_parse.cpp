// Arbitrary bytes as an ini file: the parser keeps every byte, edits read
// back, and the profile functions list and read whatever the file holds
// without overrunning the caller's buffers.
#include "fuzz/support/fuzz_machine.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace zelp::platform;

namespace {

std::string gIniHost;
constexpr const char16_t* kIni = u"C:\\Windows\\fuzz.ini";

using zelp::fuzz::Check;

// Calls a list reader with several buffer sizes and checks the answers'
// bounds and terminators.
template <class F> void CheckList(F read) {
    for (DWORD size : {1u, 2u, 3u, 7u, 64u, 4096u}) {
        std::vector<char16_t> buffer(size + 2, u'X');
        DWORD n = read(buffer.data(), size);
        Check(buffer[size] == u'X' && buffer[size + 1] == u'X', "list overran the buffer");
        Check(n < size || size == 0, "list answer too large");
        Check(buffer[n] == 0, "list not terminated");
        // Two zeros end the list: at n - 1 and n when it fits, at n and n + 1
        // when it was cut (n is then size - 2).
        if (size >= 2) {
            bool fits = n == 0 ? buffer[1] == 0 : buffer[n - 1] == 0;
            bool cut = n == size - 2 && buffer[n + 1] == 0;
            Check(fits || cut, "list without its second zero");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)zelp::fuzz::MachineRoot();
    MapPath(kIni, gIniHost);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    UINT codePage = size > 0 && (data[0] & 1) ? 932 : 1252;

    // The parser in memory.
    IniDocument doc = IniDocument::Parse(bytes, codePage);
    Check(doc.Serialize() == bytes, "parse and serialise changed the bytes");
    std::vector<std::u16string> sections = doc.SectionNames();
    for (const auto& section : sections) {
        std::vector<std::u16string> keys, entries;
        Check(doc.KeyNames(section, keys), "listed section not found");
        Check(doc.Entries(section, entries) && entries.size() == keys.size(), "entries differ");
        for (const auto& key : keys) {
            std::u16string value;
            Check(doc.GetValue(section, key, value), "listed key not found");
        }
    }
    // Edits read back and leave the other sections in place.
    IniDocument edited = doc;
    std::u16string target = sections.empty() ? u"Fuzz" : sections.front();
    edited.SetValue(target, u"FuzzKey", u"fuzz value");
    edited.SetValue(u"FuzzNew", u"k", u"v");
    IniDocument reread = IniDocument::Parse(edited.Serialize(), codePage);
    std::u16string value;
    Check(reread.GetValue(target, u"fuzzkey", value) && value == u"fuzz value",
          "written value not read back");
    Check(reread.GetValue(u"fuzznew", u"K", value) && value == u"v", "new section not read back");
    for (const auto& section : sections) {
        Check(reread.HasSection(section), "an edit lost a section");
    }
    // The edited document's index is the one its text parses to.
    for (const auto& section : reread.SectionNames()) {
        std::vector<std::u16string> mine, theirs;
        Check(edited.Entries(section, mine) && reread.Entries(section, theirs) && mine == theirs,
              "an edit left the index behind its lines");
    }
    if (!sections.empty()) {
        edited.DeleteSection(sections.back());
        reread = IniDocument::Parse(edited.Serialize(), codePage);
        Check(!reread.HasSection(sections.back()), "deleted section still there");
    }

    // The same bytes through the profile functions.
    if (FILE* f = std::fopen(gIniHost.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    CheckList([](LPWSTR b, DWORD n) { return GetPrivateProfileSectionNamesW(b, n, kIni); });
    for (size_t i = 0; i < sections.size() && i < 8; ++i) {
        const char16_t* s = sections[i].c_str();
        CheckList([s](LPWSTR b, DWORD n) {
            return GetPrivateProfileStringW(s, nullptr, u"", b, n, kIni);
        });
        CheckList([s](LPWSTR b, DWORD n) { return GetPrivateProfileSectionW(s, b, n, kIni); });
        std::vector<std::u16string> keys;
        doc.KeyNames(sections[i], keys);
        for (size_t k = 0; k < keys.size() && k < 8; ++k) {
            char16_t small[4] = {u'X', u'X', u'X', u'X'};
            DWORD n = GetPrivateProfileStringW(s, keys[k].c_str(), u"d", small, 3, kIni);
            Check(n <= 2 && small[n] == 0 && small[3] == u'X', "value overran the buffer");
            GetPrivateProfileIntW(s, keys[k].c_str(), 0, kIni);
        }
    }
    return 0;
}
