// A context on the local printer "Office" over the built-in item table,
// whose module events reach the chapter list, with the chapter limits set.
#pragma once

#include "modules/chapter_list.h"
#include "modules/cover_chapter.h"
#include "modules/fm_table.h"
#include "tests/config/stored_fixture.h"

#include <string>
#include <vector>

namespace zelp::test {

// What a request showed in the chapter dialog.
struct DialogLog {
    std::vector<TextId> refusals;
    std::vector<INT> selections;

    static void Refuse(void* user, TextId id) {
        static_cast<DialogLog*>(user)->refusals.push_back(id);
    }
    static void Select(void* user, INT row) {
        static_cast<DialogLog*>(user)->selections.push_back(row);
    }
    ChapterDialog Dialog() { return {this, Refuse, Select}; }
};

class ChapterTest : public StoredItemsTest {
  protected:
    void SetUp() override {
        StoredItemsTest::SetUp();
        FmSetModuleEventHook([](SettingContext* c, DWORD code, void* argument) {
            return static_cast<BOOL>(FmCoverChapterOnEvent(c, code, argument, nullptr));
        });
        Set(SettingItem::wdmChapterMax, 20);
        Set(SettingItem::wdmChapterTrayMax, 8);
    }
    void TearDown() override {
        FmFreeChapterList(ctx);
        StoredItemsTest::TearDown();
    }

    // The used entries as "page/kind/tray/print/range" texts.
    std::vector<std::string> Entries() {
        std::vector<std::string> out;
        for (INT i = 0; i < FmGetChapterCount(ctx); ++i) {
            const ChapterEntry* e = FmGetChapterEntry(ctx, i);
            if (e == nullptr) {
                out.push_back("<none>");
                continue;
            }
            std::string range;
            for (const WCHAR* c = e->pageRange; *c != 0; ++c) {
                range.push_back(static_cast<char>(*c));
            }
            out.push_back(std::to_string(e->page) + "/" + std::to_string(e->kind) + "/" +
                          std::to_string(e->tray) + "/" + std::to_string(e->print) +
                          (range.empty() ? "" : "/" + range));
        }
        return out;
    }

    // Adds the typed text with the kind, tray and print of new entries.
    INT Add(const std::u16string& text, LONG kind = 0, LONG tray = 1, LONG print = 1) {
        Set(SettingItem::wdmChapterKind, kind);
        Set(SettingItem::wdmChapterTray, tray);
        Set(SettingItem::wdmChapterPrint, print);
        log = DialogLog{};
        const ChapterDialog dialog = log.Dialog();
        return FmAddChapterPages(ctx, &dialog, text.c_str());
    }

    DialogLog log;
};

} // namespace zelp::test
