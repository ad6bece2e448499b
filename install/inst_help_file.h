// The help file a driver package installs.  A package ships one help file
// per interface language, named with the language's two letters right before
// the extension ("ZLP186US.HLP", "ZLP186JP.HLP"); the one installed as the
// driver's help file is the one of the machine's interface language, as the
// driver takes its interface language, the language sections of its ini
// files and the paper and unit defaults of a new user from that name.
#pragma once

#include "platform/kernel/types.h"

// The driver language code of a Windows interface language: the exact
// record for a language with sublanguages of its own (the two Chinese),
// otherwise the record of its primary language; 1 ("us") when the table
// has none.
WORD InstDriverLanguageOf(LANGID language);

// Which of count help files names (leaves or paths) to install on a machine
// whose interface language is language: the first of its driver language,
// else the first English one ("us"), else the first; -1 when count is 0.
INT InstChooseHelpFile(const WCHAR* const* names, INT count, LANGID language);
