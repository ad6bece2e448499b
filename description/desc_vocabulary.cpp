#include "description/desc_vocabulary.h"

#include "settings/vocab_lookup.h"

namespace {

bool FindSymbol(const void*, const char* name, DscSymbolInfo* out) {
    return name != nullptr && DscFindSystemSymbol(name, out);
}

bool FindConstant(const void*, const char* name, INT* value) {
    return name != nullptr && DscFindSystemConstant(name, value);
}

// An Alert names its message by the message record's key, its symbol number.
bool FindMessage(const void*, const char* name, WORD* number) {
    const MessageRecord* r = StgFindMessageByName(name);
    if (r == nullptr)
        return false;
    *number = MessageNumber(r->message);
    return true;
}

bool FindPage(const void*, const char* name, WORD* pageId) {
    const PageRecord* page = StgFindPageByName(StgStaticPages(), name);
    if (page == nullptr)
        return false;
    *pageId = page->pageId;
    return true;
}

bool FindControl(const void*, const char* name, WORD* controlId) {
    const ControlRecord* control = StgFindControlByName(StgStaticPages(), nullptr, name);
    if (control == nullptr)
        return false;
    *controlId = control->controlId;
    return true;
}

const DscVocabulary kSystemVocabulary = {nullptr,     FindSymbol, FindConstant,
                                         FindMessage, FindPage,   FindControl};

} // namespace

bool DscFindSystemSymbol(std::string_view name, DscSymbolInfo* out) {
    const SymbolRecord* r = StgFindSymbolByNameView(name);
    if (r == nullptr)
        return false;
    *out = {r->itemId, SymbolNumber(r->number)};
    return true;
}

bool DscFindSystemConstant(std::string_view name, INT* value) {
    const ConstantRecord* r = StgFindConstantByNameView(name);
    if (r == nullptr)
        return false;
    *value = r->value;
    return true;
}

const DscVocabulary* DscSystemVocabulary() {
    return &kSystemVocabulary;
}
