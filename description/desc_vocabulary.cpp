#include "description/desc_vocabulary.h"

namespace {

// Bound to the settings library's vocabulary tables when they are linked in.
bool NoSymbol(const void*, const char*, DscSymbolInfo*) {
    return false;
}
bool NoConstant(const void*, const char*, INT*) {
    return false;
}
bool NoWord(const void*, const char*, WORD*) {
    return false;
}

const DscVocabulary kSystemVocabulary = {nullptr, NoSymbol, NoConstant, NoWord, NoWord, NoWord};

} // namespace

const DscVocabulary* DscSystemVocabulary() {
    return &kSystemVocabulary;
}
