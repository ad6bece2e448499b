// Dialogs made from the templates of a module's resources.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/resources/module_resource.h"
#include "platform/user/window_internal.h"
#include "platform/user/window_template.h"

namespace zelp::platform::win {

// The template is read within the resource's own size.
bool ReadModuleDialogTemplate(HINSTANCE instance, LPCWSTR name, DialogSpec& spec) {
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (found == nullptr) {
        return false;
    }
    // LockResource yields a pointer into the module's own data, so nothing here is freed. The size
    // goes along as the limit for ReadDialogTemplate.
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
    const DWORD size = SizeofResource(instance, found);
    std::string why;
    if (data == nullptr || !ReadDialogTemplate(data, size, spec, &why)) {
        // A resource that can't be loaded and one that can't be parsed end in this same error
        // code; the text in why is dropped. When the name isn't found, the error is whatever
        // FindResourceW left.
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

} // namespace zelp::platform::win

using namespace zelp::platform;
using zelp::platform::win::ReadModuleDialogTemplate;

extern "C" {

// Failure is -1, so that it stays apart from a 0 that the dialog itself may return.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
    DialogSpec spec;
    if (!ReadModuleDialogTemplate(instance, templateName, spec)) {
        return -1;
    }
    return zelp::platform::win::RunModal(instance, spec, owner, proc, param);
}

// Reads the template as DialogBoxParamW does, but reports failure as a null window.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM param) {
    DialogSpec spec;
    if (!ReadModuleDialogTemplate(instance, templateName, spec)) {
        return nullptr;
    }
    return zelp::platform::win::CreateDialogFromSpec(instance, spec, owner, proc, param);
}
}
