// Printers opened by name for one call of an entry point, and the raised
// set-up flag around a set-up step.
#pragma once

#include "platform/spooler/spooler.h"

// A printer handle closed when it goes.
class UiPrinterHandle {
  public:
    UiPrinterHandle() = default;
    UiPrinterHandle(LPCWSTR name, ACCESS_MASK access) { Reopen(name, access); }
    ~UiPrinterHandle() { Close(); }
    UiPrinterHandle(const UiPrinterHandle&) = delete;
    UiPrinterHandle& operator=(const UiPrinterHandle&) = delete;

    // Closes the handle held and opens the printer again with access;
    // false when it cannot be opened.
    bool Reopen(LPCWSTR name, ACCESS_MASK access);
    void Close();
    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    HANDLE handle_ = nullptr;
};

// Opens a printer with the first of the access rights that succeeds.
bool UiOpenPrinterFirst(UiPrinterHandle& printer, LPCWSTR name,
                        std::initializer_list<ACCESS_MASK> rights);

// setupInProgress raised for its life (or until Lower).
class UiSetupScope {
  public:
    UiSetupScope();
    ~UiSetupScope() { Lower(); }
    UiSetupScope(const UiSetupScope&) = delete;
    UiSetupScope& operator=(const UiSetupScope&) = delete;
    void Lower();

  private:
    bool raised_ = true;
};
