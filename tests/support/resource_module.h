// Builds resource-module files (platform/resources/module_resource.h) for tests.
#pragma once

#include "platform/kernel/types.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace zelp::test {

class ResourceModuleBuilder {
  public:
    void Add(WORD type, WORD name, WORD language, std::string bytes) {
        entries_[{type, name, language}] = std::move(bytes);
    }
    // Puts string `id` into its block of the string table.
    void AddString(WORD id, const std::u16string& text, WORD language = 0x409) {
        strings_[language][id] = text;
    }
    std::string Bytes() const {
        auto entries = entries_;
        for (const auto& [language, table] : strings_) {
            std::map<WORD, std::vector<std::u16string>> blocks;
            for (const auto& [id, text] : table) {
                auto& block = blocks[static_cast<WORD>((id >> 4) + 1)];
                block.resize(16);
                block[id & 15] = text;
            }
            for (const auto& [block, texts] : blocks) {
                std::string data;
                for (const auto& t : texts) {
                    U16(data, static_cast<WORD>(t.size()));
                    for (char16_t c : t) {
                        U16(data, c);
                    }
                }
                entries[{6, block, language}] = data;
            }
        }
        std::string out = "ZELPRSRC";
        U32(out, 1);
        U32(out, static_cast<DWORD>(entries.size()));
        std::string body;
        const DWORD start = static_cast<DWORD>(16 + 16 * entries.size());
        for (const auto& [key, data] : entries) {
            U16(out, std::get<0>(key));
            U16(out, std::get<1>(key));
            U16(out, std::get<2>(key));
            U16(out, 0);
            U32(out, start + static_cast<DWORD>(body.size()));
            U32(out, static_cast<DWORD>(data.size()));
            body += data;
            body.resize((body.size() + 3) & ~std::size_t{3}, '\0');
        }
        return out + body;
    }

    static void U16(std::string& s, WORD v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    }
    static void U32(std::string& s, DWORD v) {
        U16(s, static_cast<WORD>(v & 0xFFFF));
        U16(s, static_cast<WORD>(v >> 16));
    }

  private:
    std::map<std::tuple<WORD, WORD, WORD>, std::string> entries_;
    std::map<WORD, std::map<WORD, std::u16string>> strings_;
};

} // namespace zelp::test
