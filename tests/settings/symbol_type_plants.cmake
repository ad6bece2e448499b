# The symbol and message lookups, and the item calls that name an item by its
# symbol (the item and its option, the description's node, the constraint,
# the value's text and the node hook), take a Symbol or a Message and nothing else:
# each planted way of handing one a number, or a symbol where a message is
# taken (and the other way round), must fail to compile with a diagnostic that
# names Symbol or Message, and the well-typed calls must compile.
#
# cmake -DCOMPILER=<c++> -DSOURCE_DIR=<source> -DGENERATED_DIR=<build>/generated
#       -DWORK_DIR=<scratch folder> -P symbol_type_plants.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../type_plants.cmake)

# name|body of `void Plant(const ControlRecord* control, const ItemRecord* item)`;
# a ; in a body is written as @.
set(plants
    "bare number in a symbol lookup|StgFindSymbolById(212)@"
    "named WORD constant in a symbol lookup|constexpr WORD kDuplex = 212@ StgFindSymbolById(kDuplex)@"
    "unnamed enumerator as a symbol|enum { kDuplex = 212 }@ StgFindSymbolById(kDuplex)@"
    "macro symbol|\n#define SYMBOL_DUPLEX 212\n StgFindSymbolById(SYMBOL_DUPLEX)@"
    "a record's symbol number|StgFindSymbolById(control->symbol)@"
    "an item record's symbol number|StgFindSymbolById(item->symbolId)@"
    "numeric symbol plus one|StgFindSymbolById(SymbolNumber(Symbol::ZPD_OptionDuplex) + 1)@"
    "a message where a symbol is taken|StgFindSymbolById(Message::DuplexOn)@"
    "a page where a symbol is taken|StgFindSymbolById(UiPage::ZPD_IDD_EDIT)@"
    "bare number in a control lookup by symbol|StgFindControlBySymbol(StgStaticPages(), nullptr, 563)@"
    "a control id where a symbol is taken|StgFindControlBySymbol(StgStaticPages(), nullptr, UiControl::ZPD_IDC_PRESET_ICONLIST)@"
    "array of symbol numbers walked by range-for|constexpr WORD kNames[] = {212, 563}@ for (WORD n : kNames) { StgFindSymbolById(n)@ }"
    "bare number as a symbol record's number|SymbolRecord r{0, 212, 0, nullptr}@ (void)r@"
    "bare number in a message lookup|StgFindMessage(426)@"
    "named WORD constant in a message lookup|constexpr WORD kDuplexOn = 426@ StgFindMessage(kDuplexOn)@"
    "a symbol where a message is taken|StgFindMessage(Symbol::ZPD_DuplexOnMessage)@"
    "a record's symbol number as a message|StgFindMessage(control->symbol)@"
    "bare number as a message record's message|MessageRecord m{}@ m.message = 426@"
    "bare number in an item lookup by symbol|StgFindItemBySymbol(nullptr, 212)@"
    "a record's symbol number in an option read|StgReadOptionBySymbol(nullptr, control->symbol)@"
    "an item record's symbol number in a node lookup|StgGetItemNode(nullptr, item->symbolId)@"
    "numeric symbol in a constraint check|StgIsItemConstrained(nullptr, SymbolNumber(Symbol::ZPD_OptionDuplex))@"
    "named DWORD constant in a value's text|constexpr DWORD kLength = 31@ WCHAR t[8]@ StgFormatItemValue(nullptr, kLength, t, 8)@"
    "node hook that takes a number|const ItemNode* (*hook)(SettingContext*, DWORD) = nullptr@ StgPredicateQueryHooks().itemNode = hook@")
set(well_typed
    "StgFindSymbolById(Symbol::ZPD_OptionDuplex)@
     StgFindSymbolById(SymbolOf(*control))@
     StgFindSymbolById(SymbolOf(*item))@
     StgFindSymbolById(SymbolFromNumber(212))@
     StgFindSymbolById(MessageSymbol(Message::DuplexOn))@
     StgFindControlBySymbol(StgStaticPages(), nullptr, Symbol::ZPD_IDC_PRESET_CHOICE_MEDIATYPE)@
     StgFindControlBySymbol(StgStaticPages(), nullptr, SymbolOf(*control))@
     StgFindMessage(Message::DuplexOn)@
     StgFindMessage(MessageFromNumber(426))@
     MessageRecord m{}@ m.message = Message::DuplexOn@
     StgFindItemBySymbol(nullptr, Symbol::ZPD_OptionDuplex)@
     StgReadOptionBySymbol(nullptr, SymbolOf(*item))@
     StgGetItemNode(nullptr, SymbolOf(*control))@
     StgIsItemConstrained(nullptr, SymbolFromNumber(212))@
     WCHAR t[8]@ StgFormatItemValue(nullptr, MessageSymbol(Message::DuplexOn), t, 8)@
     const ItemNode* (*hook)(SettingContext*, Symbol) = nullptr@ StgPredicateQueryHooks().itemNode = hook@")

run_type_plants("#include \"description/option_lists.h\"
#include \"settings/item_access.h\"
#include \"description/item_display_text.h\"
#include \"settings/item_record.h\"
#include \"settings/predicate_queries.h\"
#include \"settings/vocab_lookup.h\"
void Plant(const ControlRecord* control, const ItemRecord* item) {
    (void)control@ (void)item@" "Symbol|Message" "${well_typed}" ${plants})
